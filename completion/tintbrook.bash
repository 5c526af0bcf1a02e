# Bash completion for tintbrook and tintbrook-check: the option file after
# -c completes any file name, an image after -a completes *.pcx names (and
# folders on the way to them).

_tintbrook_pcx_names()
{
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$1"))
    COMPREPLY+=($(compgen -f -X '!*.pcx' -- "$1"))
}

_tintbrook()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    compopt -o filenames -o nospace 2>/dev/null
    case $previous in
        -c|--config-file)
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$current"))
            return
            ;;
        -a|--apply)
            _tintbrook_pcx_names "$current"
            return
            ;;
    esac
    if [[ $current == -* ]]; then
        compopt +o nospace 2>/dev/null
        COMPREPLY=($(compgen -W '-h --help -c --config-file -a --apply' -- "$current"))
    elif [[ ${COMP_WORDS[0]} == *tintbrook-check && $COMP_CWORD -gt 1 ]]; then
        _tintbrook_pcx_names "$current"
    elif [[ ${COMP_WORDS[0]} == *tintbrook-check ]]; then
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}

complete -F _tintbrook tintbrook tintbrook-check
