# bash completion for tinctor-palette. The commands, their options and the words an
# option takes (format names) come from the program: tinctor-palette --completion=...
_tinctor_palette() {
    local cur prev words cword split
    _init_completion -s || return
    local program=${words[0]} command="" i
    # The program's own options take no argument, so the first other word is the command.
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    # Rows of OPTION, ARGUMENT (empty for none) and DESCRIPTION, split at tabs by hand:
    # read would merge the two tabs around an empty field.
    local rows=() row option argument expects="" spellings=()
    mapfile -t rows < <("$program" --completion=options $command 2>/dev/null)
    for row in "${rows[@]}"; do
        option=${row%%$'\t'*} argument=${row#*$'\t'} argument=${argument%%$'\t'*}
        [[ $option == "$prev" && -n $argument ]] && expects=$argument
        # A long option with an argument is offered with its "=".
        [[ $option == --* && -n $argument ]] && option+="="
        spellings+=("$option")
    done

    if [[ -n $expects ]]; then
        local values
        values=$("$program" --completion=values "$expects" $command 2>/dev/null | cut -f1)
        if [[ -n $values ]]; then
            COMPREPLY=($(compgen -W "$values" -- "$cur"))
        else
            _filedir
        fi
        return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${spellings[*]}" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$("$program" --completion=commands 2>/dev/null | cut -f1)" -- "$cur"))
    else
        _filedir
    fi
}
complete -F _tinctor_palette tinctor-palette
