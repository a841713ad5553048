# bash completion for korvanctl                                  -*- shell-script -*-
#
# The gateway options come before the command, the command's own options after it:
#   korvanctl [--model M] [--gateway HOST[:PORT] | --serial DEVICE] [--mgmt-port PORT] COMMAND ...
# Projects are XML files; `export` writes a .xlsx workbook.

# Offers the files ending in .$1 (every file when $1 is empty) and the folders.
_korvanctl_files() {
    local pattern=$1 cur=$2
    compopt -o filenames 2>/dev/null
    if declare -F _filedir >/dev/null; then
        # bash-completion's own, which handles quoting and ~.
        if [[ -n $pattern ]]; then
            _filedir "$pattern"
        else
            _filedir
        fi
        return
    fi
    local IFS=$'\n' entry
    COMPREPLY=()
    for entry in $(compgen -f -- "$cur"); do
        if [[ -d $entry ]]; then
            COMPREPLY+=("$entry")
        elif [[ -z $pattern ]] || [[ $entry == *."$pattern" ]]; then
            COMPREPLY+=("$entry")
        fi
    done
}

# The serial ports rather than the virtual consoles; any other path as typed.
_korvanctl_serial_ports() {
    local IFS=$'\n' port
    for port in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA* /dev/serial/by-id/*; do
        [[ -e $port && $port == "$1"* ]] && COMPREPLY+=("$port")
    done
    if ((${#COMPREPLY[@]} == 0)); then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$1"))
    fi
}

_korvanctl() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local models="vela-1h-tcp vela-3h-tcp vela-3h-rtu"
    local commands="new show check automap export map budget diff pack unpack float2hex hex2float unit maker download restore verify upload search diagnose modbus-read"
    local global_options="--model --gateway --serial --mgmt-port --trace --help"
    COMPREPLY=()

    # The words before the one completed: the model and the command.
    local i word model="" command=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $command ]]; then
            continue
        fi
        case $word in
        --model)
            model=${COMP_WORDS[i + 1],,}
            ((i++))
            ;;
        --gateway | --serial | --mgmt-port | --trace) ((i++)) ;;
        -*) ;;
        *)
            command=$word
            ;;
        esac
    done

    # Values of the options before the command.
    if [[ -z $command ]]; then
        case $prev in
        --model)
            COMPREPLY=($(compgen -W "$models" -- "${cur,,}"))
            return
            ;;
        --serial)
            _korvanctl_serial_ports "$cur"
            return
            ;;
        --gateway | --mgmt-port)
            return
            ;;
        --trace)
            _korvanctl_files pcap "$cur"
            return
            ;;
        esac
    fi

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$global_options" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    # The command's own options and their values.
    case $prev in
    --backup)
        _korvanctl_files xml "$cur"
        return
        ;;
    --inventory)
        _korvanctl_files csv "$cur"
        return
        ;;
    --jobs)
        return
        ;;
    -o)
        case $command in
        export) _korvanctl_files xlsx "$cur" ;;
        *) _korvanctl_files xml "$cur" ;;
        esac
        return
        ;;
    --channel)
        if [[ $model == vela-1h-tcp ]]; then
            COMPREPLY=($(compgen -W "1" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "1 2 3" -- "$cur"))
        fi
        return
        ;;
    --node)
        COMPREPLY=($(compgen -W "$(echo {0..15})" -- "$cur"))
        return
        ;;
    --serial)
        _korvanctl_serial_ports "$cur"
        return
        ;;
    --gateway | --count | --interval)
        return
        ;;
    esac

    local options="" takes_project=false
    case $command in
    new | upload) options="-o" ;;
    show | budget) takes_project=true ;;
    check)
        options="--strict"
        takes_project=true
        ;;
    automap)
        options="-o --align --plc --cdab"
        takes_project=true
        ;;
    export)
        options="-o"
        takes_project=true
        ;;
    map)
        options="--registers -o"
        takes_project=true
        ;;
    download)
        options="--yes --reset --no-reset --backup --verify"
        takes_project=true
        ;;
    restore)
        options="--yes --reset --no-reset --verify"
        takes_project=true
        ;;
    verify)
        options="--inventory --jobs"
        takes_project=true
        ;;
    diff) takes_project=true ;;
    diagnose) options="--channel --node" ;;
    modbus-read)
        options="--gateway --serial --count --interval --csv"
        takes_project=true
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif $takes_project; then
        _korvanctl_files xml "$cur"
    fi
}

complete -F _korvanctl korvanctl
