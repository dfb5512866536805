# Turns one file into a C++ header holding its bytes, so pictures are compiled into the program.
# Runs as a script at build time with only CMake itself:
#   cmake -DINPUT=picture.png -DOUTPUT=PicturePng.h -DSYMBOL=kPicturePng -P EmbedFile.cmake
foreach(var INPUT OUTPUT SYMBOL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "EmbedFile.cmake needs -D${var}=...")
    endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
# Sixteen bytes a line keeps the generated header readable in a diff or a debugger.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(inputName "${INPUT}" NAME)

file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${inputName} by cmake/EmbedFile.cmake; do not edit.
#pragma once

#include <array>

namespace quillmarsh::embedded {

inline constexpr std::array<unsigned char, ${byteCount}> ${SYMBOL} = {
    ${bytes}
};

} // namespace quillmarsh::embedded
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
