# Completes a command line as bash does at the end of it, with bash-completion loaded, and prints the
# candidates one per line.  Usage: bash complete-line.bash COMPLETION-SCRIPT LINE
source /usr/share/bash-completion/bash_completion
source "$1"
COMP_LINE=$2
COMP_POINT=${#COMP_LINE}
# Readline splits words at blanks and at the characters of COMP_WORDBREAKS, '=' among them.
read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
[[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
complete_function=$(complete -p quillmarsh-cli | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
"$complete_function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
printf '%s\n' "${COMPREPLY[@]}"
