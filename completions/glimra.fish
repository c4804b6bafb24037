# fish completion for glimra
#
# The grammar is small: a command of one to four words, with `--config PATH` allowed anywhere.
# The pairs are set aside first, so that the position inside the command decides what to offer.

# The words of the command before the cursor, without the program name and the --config pairs.
function __glimra_command
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l skip_next 0
    for token in $tokens
        if test $skip_next = 1
            set skip_next 0
        else if test "$token" = --config
            set skip_next 1
        else
            printf '%s\n' $token
        end
    end
end

# True when the command typed so far is exactly the given words.
# `status --format TEMPLATE`, whatever the template.
function __glimra_template_given
    set -l command (__glimra_command)
    test (count $command) -eq 3; and test "$command[1]" = status; and test "$command[2]" = --format
end

function __glimra_command_is
    set -l command (__glimra_command)
    test (count $command) -eq (count $argv); or return 1
    for i in (seq (count $argv))
        test "$command[$i]" = "$argv[$i]"; or return 1
    end
end

# `calendars add PATH|URL` given: --name may follow.
function __glimra_calendar_given
    set -l command (__glimra_command)
    test (count $command) -eq 3; and test "$command[1]" = calendars; and test "$command[2]" = add
end

# `calendars --at TIME` given: --json may follow.
function __glimra_calendars_at_given
    set -l command (__glimra_command)
    test (count $command) -eq 3; and test "$command[1]" = calendars; and test "$command[2]" = --at
end

# True when the cursor is at the value of `config set KEY`; prints the key.
function __glimra_config_set_key
    set -l command (__glimra_command)
    test (count $command) -eq 3; and test "$command[1]" = config; and test "$command[2]" = set
    or return 1
    printf '%s\n' $command[3]
end

function __glimra_config_values
    set -l key (__glimra_config_set_key); or return
    switch $key
        case week.startsOn
            printf '%s\n' monday sunday
        case quarter.cycle
            printf '%s\t%s\n' calendar 'quarters of the calendar year' \
                japanFiscal 'quarters of the Japanese fiscal year'
        case solar.enabled macOS.showRemaining
            printf '%s\n' true false on off
        case solar.latitude solar.longitude life.birthDate
            printf '%s\t%s\n' null 'not set'
        case solar.location
            printf '%s\t%s\n' off 'no location'
        case life.country
            printf '%s\n' Australia Canada France Germany Italy Japan Spain Switzerland \
                'United Kingdom' 'United States'
        case macOS.accent
            printf '%s\n' glimra system orange blue green purple monochrome
        case macOS.precision
            printf '%s\t%s\n' 0 'decimal places' 1 'decimal place' 2 'decimal places' \
                3 'decimal places'
        case macOS.statusItemSource
            printf '%s\n' day week month quarter year life
        case tui.theme
            printf '%s\n' auto glimra color catppuccin tokyoNight gruvbox monochrome
        case tui.motion
            printf '%s\n' full reduced off
        case visible
            # A comma-separated list: complete the last piece with the periods not yet named.
            set -l typed (commandline -ct)
            set -l named
            set -l prefix ''
            if string match -q '*,*' -- $typed
                set prefix (string replace -r '[^,]*$' '' -- $typed)
                set named (string split , -- $prefix)
            end
            for period in day week month quarter year life
                contains -- $period $named; or printf '%s%s\n' $prefix $period
            end
    end
end

complete -c glimra -f
complete -c glimra -l config -r -F -d 'Use this settings file'

complete -c glimra -n '__glimra_command_is' -s h -l help -d 'Print the usage text'
complete -c glimra -n '__glimra_command_is' -s V -l version -d 'Print the version'
complete -c glimra -n '__glimra_command_is' -a status -d 'Print the progress rows once'
complete -c glimra -n '__glimra_command_is' -a config -d 'Find, print, edit or change the settings'
complete -c glimra -n '__glimra_command_is' -a calendars -d 'List, add or remove the calendars glimra reads'
complete -c glimra -n '__glimra_command_is' -a join -d 'Open the meeting in progress or about to start'
complete -c glimra -n '__glimra_command_is' -a doctor -d 'Check the set-up'

# The flags of `status` choose its form, as the words of a command do, so they are offered before
# a dash is typed (as arguments, not options).
complete -c glimra -n '__glimra_command_is status' -a --json -d 'One JSON document'
complete -c glimra -n '__glimra_command_is status' -a --waybar -d 'One line for a Waybar module'
complete -c glimra -n '__glimra_command_is status' -a --format -d 'One line made from a template'
complete -c glimra -n '__glimra_command_is status' -a --i3bar -d 'The i3bar protocol, live'
complete -c glimra -n '__glimra_command_is status' -a --watch -d 'With --waybar, --format or --i3bar: a new line on each change'
complete -c glimra -n '__glimra_command_is status --waybar' -a --watch -d 'A new line on each change'
complete -c glimra -n '__glimra_template_given' -a --watch -d 'A new line on each change'
complete -c glimra -n '__glimra_command_is status --i3bar' -a --watch -d 'Changes nothing: --i3bar always watches'
complete -c glimra -n '__glimra_command_is status --watch' -a --waybar -d 'One line for a Waybar module'
complete -c glimra -n '__glimra_command_is status --watch' -a --format -d 'One line made from a template'
complete -c glimra -n '__glimra_command_is status --watch' -a --i3bar -d 'The i3bar protocol, live'
# --at TIME goes with the forms that report once; the time is the user's own text.
complete -c glimra -n '__glimra_command_is status' -a --at -d 'The report for a moment, such as 14:30'
complete -c glimra -n '__glimra_command_is status --json' -a --at -x -d 'The report for a moment, such as 14:30'
complete -c glimra -n '__glimra_command_is status --waybar' -a --at -x -d 'The report for a moment, such as 14:30'
complete -c glimra -n '__glimra_template_given' -a --at -x -d 'The report for a moment, such as 14:30'

complete -c glimra -n '__glimra_command_is calendars' -a add -d 'Add a calendar file, folder or address'
complete -c glimra -n '__glimra_command_is calendars' -a remove -d 'Remove a calendar by path, address or name'
complete -c glimra -n '__glimra_command_is calendars' -a --json -d 'One JSON document'
complete -c glimra -n '__glimra_command_is calendars' -a --at -d 'The listing for the day of a moment'
complete -c glimra -n '__glimra_command_is calendars --json' -a --at -x -d 'The listing for the day of a moment'
complete -c glimra -n '__glimra_command_is calendars add' -F
complete -c glimra -n '__glimra_command_is calendars remove' -F
complete -c glimra -n '__glimra_calendar_given' -a --name -x -d 'The name shown for its events'
complete -c glimra -n '__glimra_calendars_at_given' -a --json -d 'One JSON document'

complete -c glimra -n '__glimra_command_is config' -a path -d 'Print where the settings file is'
complete -c glimra -n '__glimra_command_is config' -a show -d 'Print the settings'
complete -c glimra -n '__glimra_command_is config' -a edit -d 'Edit the settings, then check them'
complete -c glimra -n '__glimra_command_is config' -a set -d 'Change one setting'

set -l key '__glimra_command_is config set'
complete -c glimra -n $key -a day.start -d 'Waking day starts, HH:MM'
complete -c glimra -n $key -a day.end -d 'Waking day ends, HH:MM'
complete -c glimra -n $key -a week.startsOn -d 'First day of the week'
complete -c glimra -n $key -a quarter.cycle -d 'Calendar or fiscal quarters'
complete -c glimra -n $key -a solar.enabled -d 'Show sunrise and sunset'
complete -c glimra -n $key -a solar.location -d 'Latitude, longitude, or off'
complete -c glimra -n $key -a solar.latitude -d 'Degrees north'
complete -c glimra -n $key -a solar.longitude -d 'Degrees east'
complete -c glimra -n $key -a life.birthDate -d 'YYYY-MM-DD'
complete -c glimra -n $key -a life.country -d 'Country of the life estimate'
complete -c glimra -n $key -a life.expectancyYears -d 'Life expectancy in years'
complete -c glimra -n $key -a visible -d 'Rows shown, comma-separated'
complete -c glimra -n $key -a macOS.accent -d 'Accent of the menu-bar app'
complete -c glimra -n $key -a macOS.precision -d 'Decimal places, 0 to 3'
complete -c glimra -n $key -a macOS.showRemaining -d 'Show the remaining share'
complete -c glimra -n $key -a macOS.statusItemSource -d 'Row for status bars'
complete -c glimra -n $key -a tui.theme -d 'Colour theme'
complete -c glimra -n $key -a tui.motion -d 'Amount of animation'
complete -c glimra -n $key -a awareness.thresholdMinutes -d 'Reminder after, in minutes'

complete -c glimra -n '__glimra_config_set_key >/dev/null' -a '(__glimra_config_values)'
