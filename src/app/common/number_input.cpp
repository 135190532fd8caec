/*
 * Edits the typed number as text, so half-typed forms such as "5." survive between keys, and turns
 * it into a double only in value() and toggleExVat(). Changes to the text go through set(), whose
 * changed() also refreshes the label, so exVatOn_ is updated before set() is called.
 */
#include "app/common/number_input.h"

#include <QRegularExpression>

namespace pos {

bool NumberInput::readsAsNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

void NumberInput::set(QString text) {
    text_ = std::move(text);
    emit changed();
}

void NumberInput::reset(double value) {
    // Trailing zeros go but one decimal stays: 120 is written 120.0000 and cut to 120.0.
    QString s = QString::number(value, 'f', 4);
    while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QLatin1String(".0"))) s.chop(1);
    exVatOn_ = false;
    set(s);
}

void NumberInput::clear() {
    set(QStringLiteral("0"));
}

void NumberInput::press(const QString& key) {
    const qsizetype dot = text_.indexOf(QLatin1Char('.'));
    // At four decimals further digits are ignored: 1.2345 has its point at 1 and size 6, and 6 - 1
    // - 1 is 4.
    const bool fullDecimals = dot >= 0 && text_.size() - dot - 1 >= 4;
    if (key == QLatin1String("back")) {
        const QString rest = text_.left(text_.size() - 1);
        if (rest.isEmpty())
            set(QStringLiteral("0"));
        else if (readsAsNumber(rest))
            set(rest);
    } else if (key == QLatin1String(".")) {
        if (readsAsNumber(text_ + key)) set(text_ + key);
    } else if (key == QLatin1String("0")) {
        if (!fullDecimals && text_ != QLatin1String("0")) set(text_ + key);
    } else if (key.size() == 1 && key[0] >= QLatin1Char('1') && key[0] <= QLatin1Char('9')) {
        if (!fullDecimals) set(text_ == QLatin1String("0") ? key : text_ + key);
    }
}

void NumberInput::toggleExVat() {
    if (exVatOn_) {
        exVatOn_ = false;
        set(remembered_);
        return;
    }
    remembered_ = text_;
    // At 7 percent, 107 becomes 107 * 100 / 107, written 100.00; text that is no number counts as
    // 1.
    const double n = readsAsNumber(text_) ? text_.toDouble() : 1;
    exVatOn_ = true;
    set(QString::number(n * 100 / (100 + vat_), 'f', 2));
}

double NumberInput::value() const {
    return readsAsNumber(text_) ? text_.toDouble() : -1;
}

}  // namespace pos
