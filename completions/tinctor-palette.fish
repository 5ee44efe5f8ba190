# fish completion for tinctor-palette. The commands, their options and the words an
# option takes (format names) come from the program: tinctor-palette --completion=...

# The argument the option (the first word) takes, as the rows of
# --completion=options after it name it; nothing if it takes none.
function __tinctor_palette_argument
    set -l option $argv[1]
    set -e argv[1]
    for row in $argv
        set -l fields (string split \t -- $row)
        if test "x$fields[1]" = "x$option"; and test -n "$fields[2]"
            echo $fields[2]
            return
        end
    end
end

function __tinctor_palette_complete
    set -l words (commandline -opc)
    set -l current (commandline -ct)
    set -l program $words[1]
    # The program's own options take no argument, so the first other word is the command.
    set -l command
    for word in $words[2..-1]
        if not string match -q -- '-*' $word
            set command $word
            break
        end
    end

    set -l rows ($program --completion=options $command 2>/dev/null)
    set -l expects
    set -l prefix ""
    set -l value $current
    if string match -q -- '--*=*' $current
        set -l parts (string split -m 1 -- '=' $current)
        set expects (__tinctor_palette_argument $parts[1] $rows)
        set prefix "$parts[1]="
        set value $parts[2]
    else if test (count $words) -gt 1
        set expects (__tinctor_palette_argument $words[-1] $rows)
    end

    if test -n "$expects"
        set -l values ($program --completion=values $expects $command 2>/dev/null)
        if test (count $values) -gt 0
            for row in $values
                echo $prefix$row
            end
        else
            __fish_complete_path $value
        end
        return
    end

    if string match -q -- '-*' $current
        for row in $rows
            set -l fields (string split \t -- $row)
            set -l spelling $fields[1]
            if string match -q -- '--*' $spelling; and test -n "$fields[2]"
                set spelling "$spelling="
            end
            printf '%s\t%s\n' $spelling $fields[3]
        end
    else if test -z "$command"
        $program --completion=commands 2>/dev/null
    else
        __fish_complete_path $current
    end
end

complete -c tinctor-palette -f -a '(__tinctor_palette_complete)'
