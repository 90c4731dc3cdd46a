/*
 * Models the editor command for inverse search from both ends. ModelEditorWords splits a -e value
 * by shell or Windows rules, then cuts each word into literal text and placeholders for the source
 * path and its line, or gives nothing when the value is to be refused. FilledEditor puts a source
 * and the line into those words. The As...Runs functions start from the command string in a
 * viewer's own syntax and give the words that viewer would run, a list of the same shape that can
 * be compared with the filled one. The rest builds the lines a run prints about editor commands,
 * and SayOnce moves the Check's cursor over such a line only the first time.
 */
#include "model_editor.h"

#include <algorithm>
#include <cstring>

#include "shell_words.h"
#include "sioyek_runs.h"
#include "windows_arguments.h"

namespace fuzz {

// The sources hold blanks, quotes, shell characters and text that looks like placeholders, so that
// a path split, expanded or substituted a second time no longer comes out equal to itself.
const char kPosixSource[] = "/s p/it's \"q\" $x `y` 50% %l %{line}.tex";
const char kWindowsSource[] = "C:\\s p\\50% %l %f\\\\x.tex";
const char kSioyekSource[] = "/s p/it's $x `y` 50% %1 %l.tex";

namespace {

// False past the word's end and for a placeholder piece, so callers may pass the index after the
// last piece.
bool StartsWithDigit(const EditorWord& word, std::size_t at) {
  return at < word.size() && word[at].kind == EditorText &&
         !word[at].text.empty() && word[at].text[0] >= '0' &&
         word[at].text[0] <= '9';
}

// A word's text with %f, %l and %% read; false at any other %.
bool Pieces(const std::string& text, EditorWord& word) {
  std::string literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      literal += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      literal += '%';
      ++i;
    } else if (i + 1 < text.size() &&
               (text[i + 1] == 'f' || text[i + 1] == 'l')) {
      // Text gathered so far goes in before the placeholder, which keeps the pieces in reading
      // order: "a%%b%f" becomes the text "a%b", then the source path.
      if (!literal.empty()) word.push_back({EditorText, literal});
      literal.clear();
      word.push_back(
          {text[i + 1] == 'f' ? EditorSourcePath : EditorSourceLine, ""});
      ++i;
    } else {
      return false;
    }
  }
  // An empty word still gets one empty text piece, so a word is never without pieces.
  if (!literal.empty() || word.empty()) word.push_back({EditorText, literal});
  return true;
}

enum class Quote { None, Single, Double };

// The shell's words with nothing expanded; none where a shell would do
// more than quote.
std::optional<std::vector<std::string>> PosixWords(const std::string& v) {
  std::vector<std::string> words;
  std::string word;
  // Tells a quoted empty word from no word at all: "a '' b" gives three words, the middle one
  // empty.
  bool started = false;
  Quote quote = Quote::None;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (quote == Quote::Single) {
      if (c == '\'')
        quote = Quote::None;
      else
        word += c;
      continue;
    }
    if (quote == Quote::Double) {
      if (c == '"') {
        quote = Quote::None;
      } else if (c == '$' || c == '`') {
        return std::nullopt;
      } else if (c == '\\' && i + 1 < v.size() &&
                 std::strchr("$`\"\\\n", v[i + 1]) != nullptr) {
        // Between double quotes a backslash escapes only these characters and stays itself before
        // others; before a line break both disappear.
        if (v[++i] != '\n') word += v[i];
      } else {
        word += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      if (started) words.push_back(word);
      word.clear();
      started = false;
      continue;
    }
    // These mean more than quoting to a shell, so the whole value is refused. '#' and '~' count
    // only at a word's start: "a#b" is plain text, "#b" is refused.
    if (std::strchr("|&;<>()$`*?[", c) != nullptr ||
        (!started && (c == '#' || c == '~'))) {
      return std::nullopt;
    }
    started = true;
    if (c == '\'') {
      quote = Quote::Single;
    } else if (c == '"') {
      quote = Quote::Double;
    } else if (c == '\\') {
      if (i + 1 == v.size()) return std::nullopt;
      if (v[++i] != '\n') word += v[i];
    } else {
      word += c;
    }
  }
  if (quote != Quote::None) return std::nullopt;
  if (started) words.push_back(word);
  return words;
}

// The Windows rules: the program up to a blank outside quotes, then the C
// runtime's arguments; none for a quote left open or doubled inside one.
std::optional<std::vector<std::string>> WindowsWords(const std::string& v) {
  std::size_t i = v.find_first_not_of(" \t");
  // A blank value gives an empty list rather than none; ModelEditorWords refuses both.
  if (i == std::string::npos) return std::vector<std::string>{};
  std::string program;
  bool inside = false;
  // In the program's name a quote only switches blanks on or off and a backslash is always plain:
  // "C:\a b"\x.exe gives C:\a b\x.exe.
  for (; i < v.size() && (inside || (v[i] != ' ' && v[i] != '\t')); ++i) {
    if (v[i] == '"')
      inside = !inside;
    else
      program += v[i];
  }
  if (inside) return std::nullopt;
  std::vector<std::string> words = {program};
  const std::string rest = v.substr(i);
  // A doubled quote inside quotes is what runtimes read apart.
  bool open = false;
  for (std::size_t j = 0; j < rest.size(); ++j) {
    // The run of backslashes decides what a quote after it means: an even number leaves it a real
    // quote, an odd number makes it a literal one that opens or closes nothing.
    std::size_t slashes = 0;
    while (j < rest.size() && rest[j] == '\\') ++slashes, ++j;
    if (j == rest.size()) break;
    if (rest[j] == '"' && slashes % 2 == 0) {
      if (open && j + 1 < rest.size() && rest[j + 1] == '"') {
        return std::nullopt;
      }
      open = !open;
    }
  }
  if (open) return std::nullopt;
  const std::vector<std::string> arguments = SplitLikeWindows(rest);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// The search goes on behind the inserted value, so a value that itself contains the name is
// neither replaced again nor looped on.
std::string Replace(std::string text, const std::string& name,
                    const std::string& value) {
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
  return text;
}

}  // namespace

std::optional<std::vector<EditorWord>> ModelEditorWords(
    const std::string& value, bool posix) {
  const std::optional<std::vector<std::string>> texts =
      posix ? PosixWords(value) : WindowsWords(value);
  // The program must have a name, so a first word that is empty refuses the value; later empty
  // words are kept as arguments.
  if (!texts || texts->empty() || texts->front().empty()) return std::nullopt;
  std::vector<EditorWord> words;
  for (const std::string& text : *texts) {
    EditorWord word;
    if (!Pieces(text, word)) return std::nullopt;
    words.push_back(word);
  }
  return words;
}

std::vector<std::string> FilledEditor(const std::vector<EditorWord>& words,
                                      const std::string& source) {
  std::vector<std::string> filled;
  for (const EditorWord& word : words) {
    std::string text;
    for (const EditorPiece& piece : word) {
      text += piece.kind == EditorSourcePath   ? source
              : piece.kind == EditorSourceLine ? std::string(kLine)
                                               : piece.text;
    }
    filled.push_back(text);
  }
  return filled;
}

// Splits before it substitutes, so blanks and quotes in the source cannot break a word apart.
std::vector<std::string> AsZathuraRuns(const std::string& value) {
  std::vector<std::string> words = SplitShellWords(value);
  for (std::string& word : words) {
    word = Replace(word, "%{line}", kLine);
    word = Replace(word, "%{column}", "0");
    // Has to come last: the source itself contains "%{line}", which a later replacement would
    // change.
    word = Replace(word, "%{input}", kPosixSource);
  }
  return words;
}

// What sioyek cannot be handed unchanged: it reads a % before a digit as
// its placeholder, and drops an empty word.
std::optional<ModelDecline> SioyekDecline(
    const std::vector<EditorWord>& words) {
  for (const EditorWord& word : words) {
    std::string text;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i].kind != EditorText) {
        if (StartsWithDigit(word, i + 1)) {
          return ModelDecline{
              NotCarried("sioyek",
                         "a digit right after %f or %l, which sioyek "
                         "would read as part of its placeholder"),
              false};
        }
        // Stands for whatever the placeholder will become, so that a word of %f alone does not
        // count as empty.
        text += "X";
        continue;
      }
      text += word[i].text;
      const std::string& piece = word[i].text;
      for (std::size_t c = 0; c < piece.size(); ++c) {
        // Looks at the text after "%%" was read: a value's "%%1" is the text "%1" here and is
        // declined, while "100%%" passes.
        const bool digitNext = c + 1 < piece.size()
                                   ? piece[c + 1] >= '0' && piece[c + 1] <= '9'
                                   : StartsWithDigit(word, i + 1);
        if (piece[c] == '%' && digitNext) {
          return ModelDecline{
              NotCarried("sioyek",
                         "text holding '%' before a digit, which "
                         "sioyek replaces"),
              false};
        }
      }
    }
    if (text.empty()) {
      return ModelDecline{
          NotCarried("sioyek", "an empty word, which sioyek would drop"),
          false};
    }
  }
  return std::nullopt;
}

std::vector<std::string> AsSioyekRuns(const std::string& value) {
  return SioyekRuns(value, kSioyekSource, kLine);
}

std::vector<std::string> AsOkularRuns(const std::string& value) {
  // %f quoted for where it stands: single-quoted outside any quotes, with
  // each ' closed, escaped and opened again inside single ones.
  std::string bare = "'";
  for (const char c : std::string(kPosixSource)) {
    bare += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  bare += "'";
  std::string expanded;
  Quote quote = Quote::None;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '%' && i + 1 < value.size()) {
      const char next = value[++i];
      // The single-quoted path would not be quoted within double quotes, so this returns one
      // telltale word in place of a command.
      if (next == 'f' && quote == Quote::Double) return {"%f in \"\""};
      // Inside single quotes the outer pair of the quoted path is dropped, since the command's own
      // quotes already surround it.
      expanded += next == 'f'   ? (quote == Quote::Single
                                       ? bare.substr(1, bare.size() - 2)
                                       : bare)
                  : next == 'l' ? std::string(kLine)
                  : next == 'c' ? std::string("0")
                                : std::string(1, next);
      continue;
    }
    expanded += c;
    // The escaped character is copied along with its backslash, so an escaped quote does not
    // change the quoting state and an escaped '%' is not expanded.
    if (quote == Quote::None && c == '\\' && i + 1 < value.size()) {
      expanded += value[++i];
    } else if (c == '\'' && quote != Quote::Double) {
      quote = quote == Quote::Single ? Quote::None : Quote::Single;
    } else if (c == '"' && quote != Quote::Single) {
      quote = quote == Quote::Double ? Quote::None : Quote::Double;
    }
  }
  // Splitting comes after the expansion, so the path stays one word only if its quoting fits the
  // place where it was put.
  return SplitShellWords(expanded);
}

std::vector<std::string> AsSumatraRuns(const std::string& value) {
  std::string line;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%' || i + 1 == value.size()) {
      line += value[i];
      continue;
    }
    const char next = value[++i];
    // An unknown letter keeps its '%', and so does a '%' at the very end.
    line += next == 'f'   ? std::string(kWindowsSource)
            : next == 'l' ? std::string(kLine)
            : next == 'c' ? std::string("0")
            : next == '%' ? std::string("%")
                          : std::string("%") + next;
  }
  // The program has to stand in quotes at the start of the line; otherwise a one-word list names
  // what was wrong with it.
  if (line.empty() || line[0] != '"') return {"program unquoted"};
  const std::size_t close = line.find('"', 1);
  if (close == std::string::npos) return {"program unclosed"};
  std::vector<std::string> words = {line.substr(1, close - 1)};
  const std::vector<std::string> rest =
      SplitLikeWindows(line.substr(close + 1));
  words.insert(words.end(), rest.begin(), rest.end());
  return words;
}

// A line said before is not expected again: the cursor stays put, so a repeat in the output would
// meet the next check instead.
void SayOnce(Check& check, const std::string& line) {
  if (std::find(check.said.begin(), check.said.end(), line) !=
      check.said.end()) {
    return;
  }
  check.Line(line);
  check.said.push_back(line);
}

std::string TakesNone(const std::string& viewer) {
  return "Inverse search: " + viewer +
         " takes no editor command from pdfjump; set it in the viewer\n";
}

// Check::Line compares byte for byte, so a changed word here must match what the program prints.
std::string NotCarried(const std::string& viewer, const std::string& why) {
  return "Inverse search: editor command not handed to " + viewer + " (" + why +
         "); opening without it\n";
}

std::string Keeps(const std::string& viewer) {
  return "Inverse search: " + viewer +
         " was running already and keeps the editor command it started "
         "with\n";
}

}  // namespace fuzz
