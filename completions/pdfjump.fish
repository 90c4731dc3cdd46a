# fish completion for pdfjump

# -s takes LINE:SOURCE (or LINE:COLUMN:SOURCE): once the line is typed, the
# TeX sources and folders under the path begun after it.
function __pdfjump_source_line
    set -l token (commandline -ct)
    set -l parts (string match -r '^([0-9]+:(?:[0-9]+:)?)(.*)$' -- $token)
    or return
    set -l line $parts[2]
    set -l source $parts[3]
    for file in $source*
        if test -d $file
            printf '%s%s/\n' $line $file
        else if string match -qir '\.(tex|ltx)$' -- $file
            printf '%s%s\tTeX source\n' $line $file
        end
    end
end

# PDF documents, in any letter case, and the folders on the way to them.
function __pdfjump_pdfs
    for file in (commandline -ct)*
        if test -d $file
            printf '%s/\n' $file
        else if string match -qi '*.pdf' -- $file
            printf '%s\tPDF document\n' $file
        end
    end
end

# -a: the viewers' names, or the path of a program.
function __pdfjump_viewers
    set -l token (commandline -ct)
    if string match -q '*/*' -- $token
        __fish_complete_path $token
    else
        printf '%s\tPDF viewer\n' evince atril xreader okular zathura mupdf xpdf qpdfview papers sioyek firefox chromium chrome edge brave
    end
end

function __pdfjump_alone
    test (count (commandline -opc)) -eq 1
end

complete -c pdfjump -f -k -a '(__pdfjump_pdfs)'
complete -c pdfjump -s d -x -d 'Go to a named destination'
complete -c pdfjump -s p -x -d 'Go to a page'
complete -c pdfjump -s s -x -a '(__pdfjump_source_line)' -d 'Go to the page of a source line (SyncTeX)'
complete -c pdfjump -s e -x -d 'The editor command for inverse search (%f the source, %l its line)'
complete -c pdfjump -s g -d 'Keep the keyboard where it is'
complete -c pdfjump -s a -x -a '(__pdfjump_viewers)' -d 'Show the documents in this viewer'
complete -c pdfjump -s c -x -k -a '(__pdfjump_pdfs)' -d 'Have the viewer let go of a document before a build'
complete -c pdfjump -n __pdfjump_alone -s h -l help -d 'Print the usage'
complete -c pdfjump -n __pdfjump_alone -l version -d 'Print the version'
complete -c pdfjump -n __pdfjump_alone -l viewers -d 'List the viewers found here and what a jump does in each'
