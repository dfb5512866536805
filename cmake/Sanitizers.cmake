# Builds every target after this point with the sanitizers named in QUILLMARSH_SANITIZE, written as
# -fsanitize= takes them: "address,undefined" or "thread" (ThreadSanitizer cannot be combined with
# AddressSanitizer). Third-party libraries stay uninstrumented.
if(NOT QUILLMARSH_SANITIZE)
    return()
endif()
string(REPLACE "," ";" quillmarshSanitizers "${QUILLMARSH_SANITIZE}")
foreach(sanitizer IN LISTS quillmarshSanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
        message(FATAL_ERROR "QUILLMARSH_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined or thread)")
    endif()
endforeach()
if("thread" IN_LIST quillmarshSanitizers AND "address" IN_LIST quillmarshSanitizers)
    message(FATAL_ERROR "QUILLMARSH_SANITIZE: thread and address cannot be combined")
endif()
add_compile_options(-fsanitize=${QUILLMARSH_SANITIZE} -fno-omit-frame-pointer)
if("undefined" IN_LIST quillmarshSanitizers)
    # Undefined behaviour ends the program, so the test that hit it fails instead of printing and going on.
    add_compile_options(-fno-sanitize-recover=undefined)
endif()
add_link_options(-fsanitize=${QUILLMARSH_SANITIZE})
# The instrumentation changes GCC's flow analysis: it then reports "may be used uninitialized" inside the
# standard library's own headers (std::regex, std::function), which warnings-as-errors would turn into a
# failed build. The ordinary build keeps the warning.
add_compile_options(-Wno-maybe-uninitialized)
