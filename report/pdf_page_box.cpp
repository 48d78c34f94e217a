#include "report/pdf_page_box.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>

namespace rythmora {

namespace {

// Locale-free: shortest round-trip text, or fixed with the given decimals.
std::string numberText(double value, int decimals = -1) {
    std::array<char, 64> buffer{};
    const auto result = decimals < 0 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)
                                     : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                     std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

bool isUsableSize(QSizeF size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 &&
           size.height() > 0;
}

} // namespace

std::optional<QByteArray> withExactPageBox(const QByteArray &pdf, QSizeF pageSize) {
    if (!isUsableSize(pageSize) || pdf.isEmpty()) return std::nullopt;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("report", pdf.constData(), static_cast<size_t>(pdf.size()));

        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
        if (pages.size() != 1) return std::nullopt;
        QPDFPageObjectHelper &page = pages.front();

        // The writer maps its top-down drawing with "1 0 0 -1 0 H cm", H being the height of
        // the box it wrote; shifting by the difference puts the top edge where it belongs.
        const QPDFObjectHandle::Rectangle written = page.getMediaBox().getArrayAsRectangle();
        if (!std::isfinite(written.ury) || written.ury <= written.lly) return std::nullopt;
        const double shift = pageSize.height() - written.ury;
        if (std::fabs(shift) >= 1e-6) {
            const std::string move = "1 0 0 1 0 " + numberText(shift, 6) + " cm\n";
            page.addPageContents(QPDFObjectHandle::newStream(&document, move), /*first=*/true);
        }

        QPDFObjectHandle box = QPDFObjectHandle::newArray();
        box.appendItem(QPDFObjectHandle::newInteger(0));
        box.appendItem(QPDFObjectHandle::newInteger(0));
        box.appendItem(QPDFObjectHandle::newReal(numberText(pageSize.width())));
        box.appendItem(QPDFObjectHandle::newReal(numberText(pageSize.height())));
        QPDFObjectHandle pageObject = page.getObjectHandle();
        pageObject.replaceKey("/MediaBox", box);
        for (const char *key : {"/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"})
            pageObject.removeKey(key);

        document.getTrailer().removeKey("/Info");
        // A recovered (damaged) input is not handed on as a report.
        if (document.anyWarnings()) return std::nullopt;

        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.write();
        std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        if (!out || out->getSize() == 0) return std::nullopt;
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()),
                          static_cast<qsizetype>(out->getSize()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace rythmora
