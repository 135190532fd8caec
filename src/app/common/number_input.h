#pragma once

// The number pad of the number input dialog: the text being typed, the EX VAT switch and the
// value it gives back.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace pos {

class NumberInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // "EX VAT " or, after it was pressed, "Undo ".
    Q_PROPERTY(QString exVatLabel READ exVatLabel NOTIFY changed)
    // The shop's VAT rate in percent.
    Q_PROPERTY(double vat MEMBER vat_ NOTIFY changed)

public:
    using QObject::QObject;

    QString text() const { return text_; }
    QString exVatLabel() const { return exVatOn_ ? QStringLiteral("Undo ") : QStringLiteral("EX VAT "); }

    // Starts from `value` written as a plain decimal (120 as 120.0).
    Q_INVOKABLE void reset(double value);
    // One key of the pad: "0" to "9", "." or "back".
    Q_INVOKABLE void press(const QString& key);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void toggleExVat();
    // The typed number, -1 when the text is not one.
    Q_INVOKABLE double value() const;

    static bool readsAsNumber(const QString& text);

signals:
    void changed();

private:
    void set(QString text);

    QString text_ = QStringLiteral("0");
    QString remembered_;
    bool exVatOn_ = false;
    double vat_ = 7;
};

}  // namespace pos
