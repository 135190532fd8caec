/*
 * Handles a language choice in two steps: choose() only marks an index, and save() loads that
 * language before storing it.
 */
#include "app/common/language_controller.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLanguage, "qpos.language")

namespace pos {

// In the order of codes(), because one index serves both lists.
QStringList LanguageController::names() const {
    return {QStringLiteral("English"), QStringLiteral("ไทย"), QStringLiteral("ខ្មែរ")};
}

void LanguageController::setLocalizations(AppLocalizations* l) {
    localizations_ = l;
    // No matching name gives -1, which is also the value for no selection.
    selected_ = l ? int(names().indexOf(l->translate(QStringLiteral("this_lang")))) : -1;
    chosen_ = false;
    emit wiringChanged();
    emit selectedChanged();
}

void LanguageController::choose(int index) {
    if (index < 0 || index >= codes().size()) return;
    selected_ = index;
    chosen_ = true;
    emit selectedChanged();
}

void LanguageController::save() {
    if (!chosen_ || !localizations_ || !backend_) return;
    const QString code = codes().at(selected_);
    try {
        localizations_->setlang(code);
    } catch (const std::exception& e) {
        qCWarning(lcLanguage) << e.what();
        // A language that failed to load is neither stored nor reported as saved.
        return;
    }
    backend_->setPreference(QStringLiteral("language"), code);
    emit saved();
}

}  // namespace pos
