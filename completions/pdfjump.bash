# bash completion for pdfjump                              -*- shell-script -*-

# The viewers that -a names, as pdfjump --viewers lists them.
_pdfjump_viewers="evince atril xreader okular zathura mupdf xpdf qpdfview papers sioyek firefox chromium chrome edge brave"

_pdfjump() {
  local cur prev words cword
  # -s takes LINE:SOURCE, so a colon must not split the word.
  _init_completion -n : || return

  # As pdfjump reads them: a word that starts with a hyphen takes the next
  # one as its value, whatever that holds; -g takes none.
  local i=1 option=
  while ((i < cword)); do
    if [[ ${words[i]} == -g* ]]; then
      ((i++))
    elif [[ ${words[i]} == -* ]]; then
      ((i + 1 == cword)) && option=${words[i]}
      ((i += 2))
    else
      ((i++))
    fi
  done

  if [[ -n $option ]]; then
    case ${option:1:1} in
      a)
        # A path is a program of the user's; else the viewers' names.
        if [[ $cur == */* ]]; then
          _filedir
        else
          COMPREPLY=($(compgen -W "$_pdfjump_viewers" -- "${cur,,}"))
        fi
        ;;
      c) _filedir pdf ;;
      s)
        if [[ $cur =~ ^([0-9]+:([0-9]+:)?)(.*)$ ]]; then
          local line=${BASH_REMATCH[1]} source=${BASH_REMATCH[3]}
          cur=$source _filedir '@(tex|ltx)'
          COMPREPLY=("${COMPREPLY[@]/#/$line}")
          __ltrim_colon_completions "$line$source"
        fi
        ;;
    esac
    return
  fi

  if [[ $cur == -* ]]; then
    local options="-d -p -s -e -c -a -g"
    ((cword == 1)) && options+=" -h --help --version --viewers"
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  _filedir pdf
} &&
  complete -F _pdfjump pdfjump

# ex: filetype=sh
