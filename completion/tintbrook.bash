# Bash completion for tintbrook, tintbrook-check and tintbrook-run: the
# option file after -c completes any file name, an image after -a completes
# *.pcx names (and folders on the way to them), and so do the plain words
# that the checker and tintbrook-run take as images; tintbrook-run's -o
# completes folders.
# For tintbrook-convert: its options, their values, folders after -o, and
# the names of the files it converts.

_tintbrook_pcx_names()
{
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$1"))
    COMPREPLY+=($(compgen -f -X '!*.pcx' -- "$1"))
}

_tintbrook_options()
{
    case $1 in
        *tintbrook-run)
            echo '-h --help -c --config-file -a --apply -o --output -f --force -j --jobs -n --dry-run' \
                 '--strict -v --verbose -q --quiet --version'
            ;;
        *)
            echo '-h --help -c --config-file -a --apply'
            ;;
    esac
}

_tintbrook()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD-1]}
    local command=${COMP_WORDS[0]}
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
    if [[ $command == *tintbrook-run ]]; then
        case $previous in
            -o|--output)
                local IFS=$'\n'
                COMPREPLY=($(compgen -d -- "$current"))
                return
                ;;
            -j|--jobs)
                return
                ;;
        esac
    fi
    if [[ $current == -* ]]; then
        compopt +o nospace 2>/dev/null
        COMPREPLY=($(compgen -W "$(_tintbrook_options "$command")" -- "$current"))
    elif [[ $command == *tintbrook-run ]]; then
        _tintbrook_pcx_names "$current"
    elif [[ $command == *tintbrook-check && $COMP_CWORD -gt 1 ]]; then
        _tintbrook_pcx_names "$current"
    elif [[ $command == *tintbrook-check ]]; then
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}

_tintbrook_convert()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD-1]}
    local IFS=$'\n'
    COMPREPLY=()
    compopt -o filenames -o nospace 2>/dev/null
    case $previous in
        -p|--palette)
            compopt +o nospace 2>/dev/null
            COMPREPLY=($(compgen -W $'dos\nwin' -- "$current"))
            return
            ;;
        --metric)
            compopt +o nospace 2>/dev/null
            COMPREPLY=($(compgen -W $'rgb\nlab' -- "$current"))
            return
            ;;
        --transparent)
            return
            ;;
        -o|--output-dir)
            COMPREPLY=($(compgen -d -- "$current"))
            return
            ;;
    esac
    if [[ $current == -* ]]; then
        compopt +o nospace 2>/dev/null
        COMPREPLY=($(compgen -W $'-h\n--help\n-p\n--palette\n--metric\n--allow-special\n--transparent\n--exact\n--uncompressed\n-o\n--output-dir\n-q\n--quiet\n--version' -- "$current"))
    else
        COMPREPLY+=($(compgen -d -- "$current"))
        local extension
        for extension in png PNG bmp BMP gif GIF tga TGA pcx PCX; do
            COMPREPLY+=($(compgen -f -X "!*.$extension" -- "$current"))
        done
    fi
}

complete -F _tintbrook tintbrook tintbrook-check tintbrook-run
complete -F _tintbrook_convert tintbrook-convert
