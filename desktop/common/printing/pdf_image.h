// A picture as a one-page A4 PDF document: the source bitmap placed inside the page margins, shrunk in proportion
// when it does not fit and never enlarged. The document is our own small writer: one page, one image.
#pragma once

#include <QImage>
#include <memory>
#include <ostream>
#include <string>

namespace velmora {

class TPDFImage2 {
public:
    static constexpr int kPortraitWidth = 595;  // points
    static constexpr int kPortraitHeight = 842;
    static constexpr std::string_view kProducer = "Graphic PDF Export Filter, v 4.0";

    TPDFImage2();
    ~TPDFImage2();

    std::string Title;
    std::string Creator;
    double DocDate = 0;  // local date-time
    bool Landscape = false;
    // Hundredths of a millimetre.
    int MarginLeft = 0, MarginBottom = 0, MarginTop = 0, MarginRight = 0;
    // Pixels per inch of the page; the screen's by default.
    int Resolution = 96;

    // Renders the source into a new document; a null source frees the document.
    void Assign(const QImage* source);
    void SaveToStream(std::ostream& stream);
    void SaveToFile(const std::string& fileName);

    // The page in pixels at the resolution; the document is made when missing.
    int Width();
    int Height();

    // Where the source lies on the page, in pixels from the top left corner.
    QRect ImageRect() const;

private:
    struct Document;
    void CreateDocument();

    std::unique_ptr<Document> document_;
};

}  // namespace velmora
