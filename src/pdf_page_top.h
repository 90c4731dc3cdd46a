// The top of a PDF's pages in the document's own space, for a viewer that
// measures a place on a page from its bottom. Pure logic: zlib and the
// standard library only.
#ifndef PDFJUMP_PDF_PAGE_TOP_H
#define PDFJUMP_PDF_PAGE_TOP_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "request.h"

// Beyond these the top counts as unknown.
constexpr std::size_t kPdfMaxBytes = std::size_t{256} << 20;
constexpr std::size_t kPdfMaxInflatedBytes = std::size_t{256} << 20;

// The upper edge of the MediaBox of every page of `pdf`, when every
// MediaBox that it holds, plain or in an object stream, has the same one;
// none when one differs, is not four numbers, none is found, or an object
// stream cannot be read within the limit. Which page holds which box is not
// worked out: a document whose pages all agree needs no page tree.
std::optional<double> PdfPageTopOf(std::string_view pdf);

// The same for the file at `pdfPath`, by its UTF-8 name.
std::optional<double> PdfPageTop(const std::string& pdfPath);

// `place` measured from its page's bottom, by the document's page top;
// false when that cannot be read.
bool MeasureFromPageBottom(const std::string& documentPath, LinePlace& place);

#endif
