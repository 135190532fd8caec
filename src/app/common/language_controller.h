#pragma once

// The language dialog: English, Thai and Khmer; the current one is the language whose name
// equals the current translation of "this_lang".

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/common/app_localizations.h"
#include "app/common/session.h"

namespace pos {

class LanguageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::Backend* backend MEMBER backend_ NOTIFY wiringChanged)
    Q_PROPERTY(
        pos::AppLocalizations* localizations READ localizations WRITE setLocalizations NOTIFY wiringChanged)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
    // "save" is offered only once a choice was made in this dialog.
    Q_PROPERTY(bool chosen READ chosen NOTIFY selectedChanged)

public:
    using QObject::QObject;

    static QStringList codes() { return AppLocalizations::supportedCodes(); }
    QStringList names() const;
    AppLocalizations* localizations() const { return localizations_; }
    void setLocalizations(AppLocalizations* l);
    int selected() const { return selected_; }
    bool chosen() const { return chosen_; }

    Q_INVOKABLE void choose(int index);
    // Loads the chosen language, stores it under "language" and reports saved().
    Q_INVOKABLE void save();

signals:
    void wiringChanged();
    void selectedChanged();
    void saved();

private:
    QPointer<Backend> backend_;
    QPointer<AppLocalizations> localizations_;
    int selected_ = -1;
    bool chosen_ = false;
};

}  // namespace pos
