#pragma once

// The dialogs a controller can ask its screen for (ScreenController::ask), in QML
// `Dialogs.Single`. The screen's one DialogHost opens the dialog it lists for the value; what
// each takes and answers:
//   Single       {title, labels[], keys[]}   -> the chosen key (text)
//   Multi        {title, labels[], keys[]}   -> the ticked keys in ticking order (list)
//   Cards        {title, labels[], keys[]}   -> the chosen key
//   Reason       {titleKey, reasons[]}       -> the chosen reason text
//   Confirm      {key}                       -> true
//   Note         {text}                      -> the text
//   Number       {title, value, exVat}       -> the number (-1 when not a number)
//   ChangeTable  {}                          -> 1 or -1
//   NoPrinter    {buttonKey}                 -> true (go on without printing) / false (settings)
//   OrderList    {}                          -> nothing (the dialog prints through its screen)
//   PrinterError {}                          -> nothing
//   Preview      {}                          -> true: print one receipt of the bill

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pos {

namespace Dialogs {
Q_NAMESPACE
QML_ELEMENT
enum Dialog {
    Single,
    Multi,
    Cards,
    Reason,
    Confirm,
    Note,
    Number,
    ChangeTable,
    NoPrinter,
    OrderList,
    PrinterError,
    Preview,
};
Q_ENUM_NS(Dialog)
}  // namespace Dialogs

using Dialog = Dialogs::Dialog;

// The dialog's name as logs and tests spell it: "single", "changeTable".
QString dialogName(Dialog dialog);
// The dialog of that name; nothing for a name no dialog has.
std::optional<Dialog> dialogNamed(const QString& name);

// The arguments of a choice (Single, Multi, Cards).
QVariantMap choiceArgs(const QString& title, const QStringList& labels, const QStringList& keys);

}  // namespace pos
