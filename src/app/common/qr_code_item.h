#pragma once

// A QR symbol drawn from a text on the device (nothing is fetched), scaled to the item.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>

namespace pos {

class QrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // False when the text is empty or too long for a QR symbol.
    Q_PROPERTY(bool ready READ ready NOTIFY textChanged)

public:
    explicit QrCode(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool ready() const { return !image_.isNull(); }
    void paint(QPainter* painter) override;

    // The symbol of `text`, `width` pixels square; null when it cannot be made.
    static QImage render(const QString& text, int width);

signals:
    void textChanged();

private:
    QString text_;
    QImage image_;
};

}  // namespace pos
