// Edits whose text is the system's: CP1251, and in a memo CR LF line ends. A character that CP1251 lacks cannot be
// typed or pasted. Setting the text from code fires no change handler.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>
#include <string_view>

namespace velmora {

// Whether every character of the text has a place in CP1251.
bool FitsCp1251(const QString& text);
// Without the characters that CP1251 lacks.
QString KeepCp1251(const QString& text);

class TExEdit : public QLineEdit {
public:
    explicit TExEdit(QWidget* parent = nullptr);

    std::string Text() const;
    void SetText(std::string_view text);  // quietly
};

class TExMemo : public QPlainTextEdit {
public:
    explicit TExMemo(QWidget* parent = nullptr);

    std::string Text() const;             // lines ended by CR LF
    void SetText(std::string_view text);  // quietly; takes CR LF, LF or CR

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// Runs the change without firing the object's signals.
template <class Change>
void Quietly(QObject& object, Change&& change) {
    const bool blocked = object.blockSignals(true);
    change();
    object.blockSignals(blocked);
}

}  // namespace velmora
