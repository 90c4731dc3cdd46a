/*
 * Builds one line of text from an editor command already split into words and pieces, with %1 and
 * %2 where the path and line belong. The first piece or word the format cannot carry ends the work
 * with a refusal and an empty text, so check `refusal` before using `text`.
 */
#include "sioyek_command.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the piece `piece` of `word` is text that begins with a digit,
// which
// sioyek would read as part of a %N before it.
bool DigitAt(const EditorWord& word, std::size_t piece) {
  return piece < word.size() && word[piece].kind == EditorText &&
         !word[piece].text.empty() && IsDigit(word[piece].text.front());
}

}  // namespace

SioyekCommand SioyekInverseSearch(const EditorCommand& command) {
  SioyekCommand result;
  for (const EditorWord& word : command.words) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < word.size(); ++i) {
      const EditorPiece& piece = word[i];
      if (piece.kind != EditorText) {
        // Checked before the placeholder is written: a line piece followed by the text "5" would
        // give %25.
        if (DigitAt(word, i + 1)) {
          return {
              "a digit right after %f or %l, which sioyek would read "
              "as part of its placeholder",
              ""};
        }
        quoted += piece.kind == EditorSourcePath ? "%1" : "%2";
        continue;
      }
      for (std::size_t c = 0; c < piece.text.size(); ++c) {
        const char ch = piece.text[c];
        if (ch == '%' && c + 1 < piece.text.size() &&
            IsDigit(piece.text[c + 1])) {
          return {"text holding '%' before a digit, which sioyek replaces", ""};
        }
        quoted += ch == '"' ? std::string("\"\"\"") : std::string(1, ch);
      }
      // The loop above sees one piece at a time, so a '%' ending this piece needs its own check
      // against the next.
      if (!piece.text.empty() && piece.text.back() == '%' &&
          DigitAt(word, i + 1)) {
        return {"text holding '%' before a digit, which sioyek replaces", ""};
      }
    }
    // Only the opening quote is there.
    if (quoted.size() == 1) {
      return {"an empty word, which sioyek would drop", ""};
    }
    if (!result.text.empty()) result.text += ' ';
    result.text += quoted + "\"";
  }
  return result;
}
