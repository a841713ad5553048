/*
 * Draws a CommissioningReport onto A4 PDF pages with cairo and pango. writeCommissioningReportPdf
 * creates the PDF surface and a context, then a PdfPages that owns one reused pango layout, the
 * running y position and the page count. Titles, facts, notes and table rows are placed top to
 * bottom. Each is measured first, and room starts a new page when it would pass Bottom. Each table
 * gets its column widths once from columnWidths and repeats its header row after each page break.
 * finishPage stamps the footer on each page, including once after the last content before the
 * surface is finished.
 */
#include "export/ReportPdf.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <pango/pangocairo.h>

namespace korvan {
namespace {

constexpr double PageWidth = 595.28; // A4 in points
constexpr double PageHeight = 841.89;
constexpr double Margin = 42;
constexpr double ContentWidth = PageWidth - 2 * Margin;
// Content stops 14 points above the bottom margin, so the footer that finishPage draws at
// PageHeight - Margin does not overlap it.
constexpr double Bottom = PageHeight - Margin - 14; // room for the page number
constexpr double CellPadding = 2.5;

// Pango takes UTF-8 only: a text that is not becomes valid with replacement characters.
std::string validUtf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

class PdfPages {
public:
    // The one layout serves every measurement and drawing. Each call to text or naturalWidth sets
    // its font, width and text afresh, so no call depends on the one before.
    PdfPages(cairo_t* cr, std::string footer) : cr_(cr), footer_(std::move(footer)) {
        layout_ = pango_cairo_create_layout(cr_);
        // Word-char wrapping breaks inside a word only when that word alone is wider than the
        // line, so long tags in narrow cells still wrap.
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        y_ = Margin;
    }
    ~PdfPages() { g_object_unref(layout_); }
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // Lays the text out at the width and answers its height; draws it at (x, y) when asked.
    double text(const std::string& text, const char* font, double x, double y, double width, bool draw) {
        PangoFontDescription* description = pango_font_description_from_string(font);
        pango_layout_set_font_description(layout_, description);
        pango_font_description_free(description);
        // The width is given in pango units. The height read back below is in the same user units
        // as x and y.
        pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
        const std::string valid = validUtf8(text);
        pango_layout_set_text(layout_, valid.c_str(), -1);
        int w = 0;
        int h = 0;
        // Only the height is used. Callers pass draw false to measure, decide on a page break, and
        // then call again with draw true at the final position.
        pango_layout_get_pixel_size(layout_, &w, &h);
        if (draw) {
            cairo_set_source_rgb(cr_, 0, 0, 0);
            cairo_move_to(cr_, x, y);
            pango_cairo_show_layout(cr_, layout_);
        }
        return h;
    }
    // The width the text takes on one line.
    double naturalWidth(const std::string& text, const char* font) {
        PangoFontDescription* description = pango_font_description_from_string(font);
        pango_layout_set_font_description(layout_, description);
        pango_font_description_free(description);
        // A width of -1 turns wrapping off, so the measured width is the text's extent on a single
        // line.
        pango_layout_set_width(layout_, -1);
        const std::string valid = validUtf8(text);
        pango_layout_set_text(layout_, valid.c_str(), -1);
        int w = 0;
        int h = 0;
        pango_layout_get_pixel_size(layout_, &w, &h);
        return w;
    }

    void paragraph(const std::string& line, const char* font, double spaceAfter) {
        // The height is measured before drawing, so room can start a new page first and the text
        // lands at the current y on whichever page follows.
        const double height = text(line, font, Margin, 0, ContentWidth, false);
        room(height);
        text(line, font, Margin, y_, ContentWidth, true);
        y_ += height + spaceAfter;
    }
    // A new page unless `height` still fits on this one.
    bool room(double height) {
        // Returns true only when it started a new page, which drawTable uses to draw the header
        // row again.
        if (y_ + height <= Bottom)
            return false;
        newPage();
        return true;
    }
    void newPage() {
        // The footer goes onto the page before cairo_show_page emits it. The counter advances in
        // finishPage, so the first page is numbered 1.
        finishPage();
        cairo_show_page(cr_);
        y_ = Margin;
    }
    void finishPage() {
        ++page_;
        // The footer is the title, " - " and the subtitle when there is one, then the running page
        // number.
        const std::string number = footer_ + "   page " + std::to_string(page_);
        text(number, "DejaVu Sans 7.5", Margin, PageHeight - Margin, ContentWidth, true);
    }
    // A reference, so callers move the position directly after they draw.
    double& y() { return y_; }
    cairo_t* cr() { return cr_; }

private:
    cairo_t* cr_;
    PangoLayout* layout_ = nullptr;
    std::string footer_;
    double y_ = 0;
    int page_ = 0;
};

constexpr const char* BodyFont = "DejaVu Sans 9.5";
constexpr const char* BoldFont = "DejaVu Sans Bold 9.5";
constexpr const char* CellFont = "DejaVu Sans 7.5";
constexpr const char* HeaderFont = "DejaVu Sans Bold 7.5";

// Columns take their widest text, up to a limit, and at least the longest word of their header;
// when they do not fit, each gives up width above that least in the same proportion.
std::vector<double> columnWidths(PdfPages& pages, const ReportTable& table) {
    // The header decides the column count. Row cells past it are ignored, and missing cells read
    // as empty.
    const std::size_t columns = table.header.size();
    std::vector<double> widths(columns, 0);
    std::vector<double> least(columns, 0);
    // Only the first 400 rows are measured. A longer cell further down wraps within the width
    // found here.
    const std::size_t sampled = std::min<std::size_t>(table.rows.size(), 400);
    for (std::size_t c = 0; c < columns; ++c) {
        std::size_t start = 0;
        const std::string& header = table.header[c];
        // start <= size lets the last word, and an empty header, be measured too. least[c] becomes
        // the width of the header's longest word, so "Loop tag" needs at least the wider of "Loop"
        // and "tag".
        while (start <= header.size()) {
            const std::size_t end = std::min(header.find(' ', start), header.size());
            least[c] = std::max(least[c], pages.naturalWidth(header.substr(start, end - start), HeaderFont));
            start = end + 1;
        }
        // Two paddings plus one point for the border lines.
        least[c] += 2 * CellPadding + 1;
        widths[c] = pages.naturalWidth(header, HeaderFont);
        for (std::size_t r = 0; r < sampled; ++r)
            if (c < table.rows[r].size())
                widths[c] = std::max(widths[c], pages.naturalWidth(table.rows[r][c], CellFont));
        // A column takes its widest text plus padding, at most 220 points, but never less than its
        // least width.
        widths[c] = std::max(std::min(widths[c] + 2 * CellPadding + 1, 220.0), least[c]);
    }
    double total = 0;
    double leastTotal = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        total += widths[c];
        leastTotal += least[c];
    }
    if (total <= ContentWidth)
        return widths;
    // Traced: three columns of 220 points with least 40 each total 660, more than ContentWidth
    // 511.28. share is (511.28 - 120) / (660 - 120), about 0.725, so each column becomes 40 + 180
    // × 0.725, about 170.4. When the least widths alone exceed the page, share is 0 and each
    // column keeps only its least width.
    const double share = std::max(0.0, ContentWidth - leastTotal) / std::max(total - leastTotal, 1e-6);
    for (std::size_t c = 0; c < columns; ++c)
        widths[c] = least[c] + (widths[c] - least[c]) * share;
    return widths;
}

void setColour(cairo_t* cr, unsigned rgb) {
    // Splits 0xRRGGBB into cairo's channel values from 0 to 1.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

double drawRow(PdfPages& pages, const std::vector<std::string>& cells, const std::vector<double>& widths,
               const char* font, int resultColumn, bool header) {
    // The row is as tall as its tallest wrapped cell. Every cell uses that one height, so the
    // borders line up.
    double height = 0;
    for (std::size_t c = 0; c < widths.size(); ++c)
        height = std::max(height, pages.text(c < cells.size() ? cells[c] : std::string(), font, 0, 0,
                                             widths[c] - 2 * CellPadding, false));
    height += 2 * CellPadding;
    double x = Margin;
    cairo_t* cr = pages.cr();
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const std::string cell = c < cells.size() ? cells[c] : std::string();
        unsigned fill = header ? 0xE8E8E8 : 0xFFFFFF;
        // Header cells are grey and result cells take their shade. White means no fill is painted,
        // leaving only the border.
        if (!header && static_cast<int>(c) == resultColumn)
            fill = shadeColour(resultShade(cell));
        if (fill != 0xFFFFFF) {
            setColour(cr, fill);
            cairo_rectangle(cr, x, pages.y(), widths[c], height);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr, 0.5);
        cairo_rectangle(cr, x, pages.y(), widths[c], height);
        cairo_stroke(cr);
        // The text is drawn inside the padding at the same width it was measured with, so it wraps
        // exactly as measured.
        pages.text(cell, font, x + CellPadding, pages.y() + CellPadding, widths[c] - 2 * CellPadding, true);
        x += widths[c];
    }
    return height;
}

// Measures the same way drawRow does, but without drawing, so drawTable can decide on a page break
// before the row is drawn.
double rowHeight(PdfPages& pages, const std::vector<std::string>& cells, const std::vector<double>& widths,
                 const char* font) {
    double height = 0;
    for (std::size_t c = 0; c < widths.size(); ++c)
        height = std::max(height, pages.text(c < cells.size() ? cells[c] : std::string(), font, 0, 0,
                                             widths[c] - 2 * CellPadding, false));
    return height + 2 * CellPadding;
}

void drawTable(PdfPages& pages, const ReportTable& table) {
    if (table.header.empty())
        return;
    const std::vector<double> widths = columnWidths(pages, table);
    const double headerHeight = rowHeight(pages, table.header, widths, HeaderFont);
    // Asks for twice the header's height, so a header is not left alone at the foot of a page.
    pages.room(headerHeight * 2);
    pages.y() += drawRow(pages, table.header, widths, HeaderFont, -1, true);
    for (const std::vector<std::string>& row : table.rows) {
        const double height = rowHeight(pages, row, widths, CellFont);
        // After a page break, the header row is drawn again at the top of the new page, before the
        // row itself.
        if (pages.room(height))
            pages.y() += drawRow(pages, table.header, widths, HeaderFont, -1, true);
        pages.y() += drawRow(pages, row, widths, CellFont, table.resultColumn, false);
    }
    pages.y() += 8;
}

void drawSection(PdfPages& pages, const ReportSection& section) {
    // A section starts on a new page when fewer than 60 points remain, so its title is not left
    // without content below it.
    pages.room(60);
    pages.y() += 6;
    pages.paragraph(section.title, "DejaVu Sans Bold 12.5", 4);
    for (const auto& [label, value] : section.facts) {
        const double labelWidth = 150;
        // A fact is as tall as the taller of its label, wrapped in 144 points, and its value,
        // wrapped in the rest of the content width.
        const double height = std::max(pages.text(label, BoldFont, 0, 0, labelWidth - 6, false),
                                       pages.text(value, BodyFont, 0, 0, ContentWidth - labelWidth, false));
        pages.room(height);
        pages.text(label, BoldFont, Margin, pages.y(), labelWidth - 6, true);
        pages.text(value, BodyFont, Margin + labelWidth, pages.y(), ContentWidth - labelWidth, true);
        pages.y() += height + 1.5;
    }
    for (const std::string& note : section.notes)
        pages.paragraph(note, BodyFont, 3);
    // The extra gap separates facts or notes from the tables that follow. A section with tables
    // only gets none.
    if (!section.facts.empty() || !section.notes.empty())
        pages.y() += 4;
    for (const ReportTable& table : section.tables)
        drawTable(pages, table);
}

// These deleters let unique_ptr destroy the cairo surface and context on every return path.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

} // namespace

// Clears pango's default font map, cairo's static data and fontconfig's global state.
void releasePdfFonts() {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

std::string writeCommissioningReportPdf(const CommissioningReport& report, const std::string& path) {
    // cairo_pdf_surface_create returns an error surface, not null, when the file cannot be
    // created, so its status is checked instead.
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create(path.c_str(), PageWidth, PageHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::string("cannot be written (") +
               cairo_status_to_string(cairo_surface_status(surface.get())) + ")";
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, report.title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Korvan");
    // The context is declared after the surface, so it is destroyed before the surface.
    const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    {
        // PdfPages lives in this inner scope, so its layout is released before the surface is
        // finished.
        PdfPages pages(cr.get(), report.title + (report.subtitle.empty() ? "" : " - " + report.subtitle));
        pages.paragraph(report.title, "DejaVu Sans Bold 17", 2);
        if (!report.subtitle.empty())
            pages.paragraph(report.subtitle, BodyFont, 8);
        for (const ReportSection& section : report.sections)
            drawSection(pages, section);
        // Asks for room for every signature at once, each using 26 + 14 = 40 points, plus the
        // 20-point gap, so they stay together on one page.
        pages.room(40.0 * static_cast<double>(report.signatures.size()) + 20);
        pages.y() += 20;
        for (const std::string& line : report.signatures) {
            pages.y() += 26;
            cairo_set_source_rgb(cr.get(), 0, 0, 0);
            cairo_set_line_width(cr.get(), 0.7);
            cairo_move_to(cr.get(), Margin, pages.y());
            cairo_line_to(cr.get(), Margin + ContentWidth * 0.6, pages.y());
            cairo_stroke(cr.get());
            pages.text(line + " (name, signature, date)", BodyFont, Margin, pages.y() + 2, ContentWidth,
                       true);
            pages.y() += 14;
        }
        // The last page is never emitted by newPage, so its footer is drawn here.
        // cairo_surface_finish then writes that page out.
        pages.finishPage();
    }
    cairo_surface_finish(surface.get());
    // Errors in writing the file may appear only once the surface is finished, so the status is
    // checked a second time.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::string("cannot be written (") +
               cairo_status_to_string(cairo_surface_status(surface.get())) + ")";
    return {};
}

} // namespace korvan
