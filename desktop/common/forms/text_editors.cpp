#include "desktop/common/forms/text_editors.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QValidator>
#include <algorithm>

#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

bool InCp1251(QChar character) {
    if (character.unicode() < 0x80) return true;
    return FromQt(QString{character}) != "?";
}

class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override {
        if (FitsCp1251(input)) return Acceptable;
        const int before = static_cast<int>(input.size());
        input = KeepCp1251(input);
        position = std::max(0, position - (before - static_cast<int>(input.size())));
        return Acceptable;
    }
};

}  // namespace

bool FitsCp1251(const QString& text) {
    return std::all_of(text.begin(), text.end(), InCp1251);
}

QString KeepCp1251(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar character : text) {
        if (InCp1251(character)) kept += character;
    }
    return kept;
}

TExEdit::TExEdit(QWidget* parent) : QLineEdit{parent} {
    setValidator(new Cp1251Validator{this});
}

std::string TExEdit::Text() const {
    return FromQt(text());
}

void TExEdit::SetText(std::string_view text) {
    Quietly(*this, [&] { setText(ToQt(text)); });
}

TExMemo::TExMemo(QWidget* parent) : QPlainTextEdit{parent} {}

std::string TExMemo::Text() const {
    std::string text = FromQt(toPlainText());
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (const char character : text) {
        if (character == '\n') result += '\r';
        result += character;
    }
    return result;
}

void TExMemo::SetText(std::string_view text) {
    QString shown = ToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar{'\r'}, QChar{'\n'});
    Quietly(*this, [&] { setPlainText(shown); });
}

void TExMemo::keyPressEvent(QKeyEvent* event) {
    if (!event->text().isEmpty() && !FitsCp1251(event->text())) return event->ignore();
    QPlainTextEdit::keyPressEvent(event);
}

void TExMemo::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) return;
    insertPlainText(KeepCp1251(source->text()));
}

}  // namespace velmora
