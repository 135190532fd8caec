/*
 * Checks the translation files against each other and against the sources that use them, then the
 * classes that load and switch a language. The scans read the QML and C++ sources as text, collect
 * keys with regular expressions and look them up in the real files under kLangDir. They see only
 * the call forms their patterns spell out, so a new way of asking for a text needs a pattern too.
 * The LocalizationFileTest cases write small files of their own to provoke faults.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "app/common/app_localizations.h"
#include "app/common/language_controller.h"
#include "core/error.h"
#include "support/fake_backend.h"

namespace pos::test {
namespace {

// QPOS_APP_SOURCE_DIR has to be a string literal, as it is joined to the next one while compiling.
// The source tree must be present where the tests run.
const QString kLangDir = QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang");

// ASSERT can't be used in a function that returns a value, so a file that doesn't open is reported
// as a failure and read as empty text.
QString readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Every file of the app layer's folders matching `pattern` ("*.qml", "*.cpp").
QStringList appFiles(const QString& pattern) {
    QStringList out;
    QDirIterator it(QStringLiteral(QPOS_APP_SOURCE_DIR), {pattern}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

// Every translation key the screens and view models ask for.
QSet<QString> keysUsedByTheCode() {
    QSet<QString> keys;
    const QRegularExpression literal(QStringLiteral("\"([A-Za-z][A-Za-z0-9_]*)\""));
    // Works in two steps: the call pattern captures the argument text, then literal picks the
    // quoted names in it. Ui.tr(on ? "stop" : "start") gives stop and start. Group 1 must keep the
    // quotes, or literal finds nothing.
    const auto collect = [&](const QString& text, const QRegularExpression& call) {
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QString inside = m.next().captured(1);
            for (auto l = literal.globalMatch(inside); l.hasNext();) keys.insert(l.next().captured(1));
        }
    };
    for (const QString& f : appFiles(QStringLiteral("*.qml"))) {
        const QString text = readAll(f);
        collect(text, QRegularExpression(QStringLiteral("Ui\\.tr\\(([^)]*)\\)")));
        collect(text, QRegularExpression(QStringLiteral("\\bkey: (\"[^\"]*\")")));
    }
    for (const QString& f : appFiles(QStringLiteral("*.cpp"))) {
        const QString text = readAll(f);
        collect(text, QRegularExpression(QStringLiteral("tr\\((QStringLiteral\\(\"[^\"]*\"\\))\\)")));
        collect(text, QRegularExpression(QStringLiteral("watchConnection\\(([^;]*)\\);")));
        // The controllers' own lookups: word("key") and say("key").
        collect(text, QRegularExpression(QStringLiteral("\\b(?:word|say)\\((\"[^\"]*\")\\)")));
    }
    return keys;
}

// The numbered places (%1, %2, ...) a text leaves for what the code fills in, each once.
QStringList placeholdersOf(const QString& text) {
    static const QRegularExpression place(QStringLiteral("%[0-9]+"));
    QStringList out;
    for (auto m = place.globalMatch(text); m.hasNext();) out << m.next().captured(0);
    // Sorting makes the order within the text irrelevant, so a translation may put %2 before %1.
    // It sorts as text, %10 before %2, which is enough for comparing two lists.
    out.sort();
    out.removeDuplicates();
    return out;
}

// Keys whose text the code completes with .arg(...), so each language must leave a place.
QSet<QString> keysFilledInByTheCode() {
    QSet<QString> keys;
    const auto collect = [&](const QString& text, const QRegularExpression& call) {
        for (auto m = call.globalMatch(text); m.hasNext();) keys.insert(m.next().captured(1));
    };
    for (const QString& f : appFiles(QStringLiteral("*.qml")))
        collect(readAll(f), QRegularExpression(QStringLiteral("Ui\\.tr\\(\"(\\w+)\"\\)\\.arg\\(")));
    for (const QString& f : appFiles(QStringLiteral("*.cpp")))
        collect(readAll(f),
                QRegularExpression(QStringLiteral("tr\\(QStringLiteral\\(\"(\\w+)\"\\)\\)\\s*\\.arg\\(")));
    return keys;
}

// What is wrong with the language files in `folder`, one line per fault: a key not in all three,
// a text whose places (%1, ...) differ from the English one, or a text the code fills in
// (`filled`) with no %1.
QStringList languageFileFaults(const QString& folder, const QSet<QString>& filled) {
    QStringList faults;
    AppLocalizations en(folder);
    en.setlang(QStringLiteral("en"));
    const QStringList enKeys = en.keys();
    const QSet<QString> enSet(enKeys.begin(), enKeys.end());
    // Compares each supported language with English from the same folder. setlang throws on a
    // missing or broken file, so that kind of fault ends the check instead of adding a line.
    for (const QString& code : AppLocalizations::supportedCodes()) {
        AppLocalizations other(folder);
        other.setlang(code);
        const QStringList keys = other.keys();
        const QSet<QString> set(keys.begin(), keys.end());
        QSet<QString> missing = enSet;
        QSet<QString> extra = set;
        missing.subtract(set);
        extra.subtract(enSet);
        for (const QString& key : missing) faults << code + QStringLiteral(": missing ") + key;
        for (const QString& key : extra) faults << code + QStringLiteral(": only here ") + key;
        for (const QString& key : enKeys) {
            // A missing key translates to an empty text. Without the contains check below, it
            // could be reported a second time for its places.
            const QStringList places = placeholdersOf(other.translate(key));
            if (set.contains(key) && places != placeholdersOf(en.translate(key)))
                faults << code + QStringLiteral(": places of ") + key + QStringLiteral(" are ") +
                              places.join(QLatin1Char(' '));
        }
        // Equal places are not enough: if all languages lost %1 from a text, they would still
        // agree. Only this check would then report it.
        for (const QString& key : filled)
            if (!other.translate(key).contains(QStringLiteral("%1")))
                faults << code + QStringLiteral(": no %1 in ") + key;
    }
    // The sets are walked in no fixed order, while the tests compare the whole list.
    faults.sort();
    return faults;
}

TEST(LocalizationTest, TheThreeLanguagesHoldTheSameKeysAndPlaceholders) {
    const QSet<QString> filled = keysFilledInByTheCode();
    ASSERT_GE(filled.size(), 3);  // the scan itself works
    EXPECT_EQ(languageFileFaults(kLangDir, filled), QStringList());
}

TEST(LocalizationTest, EveryKeyTheCodeUsesIsTranslated) {
    const QSet<QString> used = keysUsedByTheCode();
    ASSERT_GT(used.size(), 40);  // the scan itself works
    for (const char* code : {"en", "th", "kh"}) {
        SCOPED_TRACE(code);
        AppLocalizations l(kLangDir);
        l.setlang(QString::fromLatin1(code));
        // A missing key translates to an empty text, so this catches both a key that isn't there
        // and one left blank.
        for (const QString& key : used) EXPECT_FALSE(l.translate(key).isEmpty()) << key.toStdString();
    }
}

// A text written into a screen instead of asked for by its key stays English in Thai and
// Khmer. The ordering and payment screens show only keys, the texts their rules give as
// written, and the names of the QR services.
TEST(LocalizationTest, TheOrderingAndPaymentScreensWriteNoTextInOneLanguage) {
    const QSet<QString> asWritten{QStringLiteral("Cancel"),
                                  QStringLiteral("Print"),
                                  QStringLiteral("SN:"),
                                  QStringLiteral("Delivery App"),
                                  QStringLiteral("Take Away"),
                                  QStringLiteral("Dine In"),
                                  QStringLiteral("Thai QR PromptPay"),
                                  QStringLiteral("Wallet QR")};
    // Matches a string literal that directly follows the property's colon and has two letters in a
    // row: text: "Total" is caught, text: "%1" and text: Ui.tr("total") are not.
    const QRegularExpression written(
        QStringLiteral("\\b(?:text|title|label|placeholderText):\\s*\"([^\"]*[A-Za-z]{2}[^\"]*)\""));
    int scanned = 0;
    for (const char* screen :
         {"OrderMenuScreen", "CartPanel", "CatalogView", "ItemSheet", "ChoiceSheet", "CardChoiceDialog",
          "NumberInputDialog", "NoteInputDialog", "RemoveReasonDialog", "ChangeTableDialog",
          "OrderListDialog", "TableBadge", "PaymentScreen", "DisplayQrDialog", "ConfirmPageDialog"}) {
        SCOPED_TRACE(screen);
        // The name has no wildcard and must match exactly one file, so a renamed screen fails here
        // instead of dropping out of the scan.
        const QStringList found = appFiles(QString::fromLatin1(screen) + QStringLiteral(".qml"));
        ASSERT_EQ(found.size(), 1);
        const QString text = readAll(found.front());
        for (auto m = written.globalMatch(text); m.hasNext();) {
            const QString literal = m.next().captured(1);
            ++scanned;
            EXPECT_TRUE(asWritten.contains(literal)) << literal.toStdString();
        }
    }
    EXPECT_GE(scanned, 5);  // the scan itself works
}

TEST(LocalizationTest, EachLanguageNamesItselfAsTheLanguageDialogShowsIt) {
    LanguageController dialog;
    const QStringList names = dialog.names();
    const QStringList codes = LanguageController::codes();
    // Names and codes are paired by index, so the controller must keep both lists in the same
    // order.
    for (int i = 0; i < codes.size(); ++i) {
        AppLocalizations l(kLangDir);
        l.setlang(codes[i]);
        EXPECT_EQ(l.translate(QStringLiteral("this_lang")), names[i]) << codes[i].toStdString();
    }
}

// Gives each test an empty folder, removed with the fixture. Only the files a test writes exist
// there, so leaving one out stands for a missing language.
class LocalizationFileTest : public ::testing::Test {
protected:
    void write(const QString& code, const QByteArray& json) {
        QFile f(dir.filePath(code + QStringLiteral(".json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    QTemporaryDir dir;
};

// A translator's slip in one file is reported, key by key.
TEST_F(LocalizationFileTest, FaultsOfOneLanguageAreReported) {
    // Thai swaps the places of b, which is no fault. Khmer lacks c, adds %3 to b and drops %1 from
    // a. As a is in the filled set, that last slip gives two lines, and its list of places is
    // empty.
    write(QStringLiteral("en"), R"({"a":"Comment: %1","b":"%1 of %2","c":"Camera","d":"Language: %1"})");
    write(QStringLiteral("th"), R"({"a":"หมายเหตุ: %1","b":"%2 จาก %1","c":"กล้อง","d":"ภาษา: %1"})");
    write(QStringLiteral("kh"), R"({"a":"កំណត់ចំណាំ","b":"%1 %2 %3","d":"ភាសា៖ %1"})");
    EXPECT_EQ(languageFileFaults(dir.path(), {QStringLiteral("a")}),
              QStringList({QStringLiteral("kh: missing c"), QStringLiteral("kh: no %1 in a"),
                           QStringLiteral("kh: places of a are "),
                           QStringLiteral("kh: places of b are %1 %2 %3")}));
}

TEST_F(LocalizationFileTest, MissingKeysAreEmptyAndOtherValuesShowAsText) {
    write(QStringLiteral("en"), R"({"ok":"OK","n":12,"r":1.5,"b":true})");
    AppLocalizations l(dir.path());
    l.load({});  // no preference: English
    EXPECT_EQ(l.code(), QStringLiteral("en"));
    EXPECT_EQ(l.translate(QStringLiteral("ok")), QStringLiteral("OK"));
    EXPECT_EQ(l.translate(QStringLiteral("n")), QStringLiteral("12"));
    EXPECT_EQ(l.translate(QStringLiteral("r")), QStringLiteral("1.5"));
    EXPECT_EQ(l.translate(QStringLiteral("b")), QStringLiteral("true"));
    EXPECT_EQ(l.translate(QStringLiteral("nothing")), QString());
}

TEST_F(LocalizationFileTest, AMissingOrBrokenFileFailsAndKeepsTheTable) {
    write(QStringLiteral("en"), R"({"ok":"OK"})");
    // Two kinds of failure: valid JSON that is no object, and kh, for which no file is written.
    // Both must be noticed before the table or the code changes, or the last two checks fail.
    write(QStringLiteral("th"), R"(["not", "an", "object"])");
    AppLocalizations l(dir.path());
    l.setlang(QStringLiteral("en"));
    EXPECT_THROW(l.setlang(QStringLiteral("th")), Error);
    EXPECT_THROW(l.setlang(QStringLiteral("kh")), Error);
    EXPECT_EQ(l.translate(QStringLiteral("ok")), QStringLiteral("OK"));
    EXPECT_EQ(l.code(), QStringLiteral("en"));
}

TEST(LanguageDialogTest, SaveSwitchesTheTextsAndStoresTheChoice) {
    FakeBackend backend;
    AppLocalizations l(kLangDir);
    l.setlang(QStringLiteral("en"));
    LanguageController dialog;
    // The explicit type makes the variant hold a Backend pointer; without it the variant would
    // hold a FakeBackend pointer.
    dialog.setProperty("backend", QVariant::fromValue<Backend*>(&backend));
    dialog.setLocalizations(&l);
    // English, the language in use, is selected at index 0, but that doesn't count as a choice
    // until choose is called.
    EXPECT_EQ(dialog.selected(), 0);
    EXPECT_FALSE(dialog.chosen());

    dialog.save();  // nothing chosen yet: nothing happens
    EXPECT_EQ(backend.preference(QStringLiteral("language")), QString());

    dialog.choose(1);
    EXPECT_TRUE(dialog.chosen());
    dialog.save();
    EXPECT_EQ(l.code(), QStringLiteral("th"));
    EXPECT_EQ(l.translate(QStringLiteral("sign_in")), QStringLiteral("เข้าสู่ระบบ"));
    EXPECT_EQ(backend.preference(QStringLiteral("language")), QStringLiteral("th"));
}

TEST_F(LocalizationFileTest, NoLanguageIsSelectedWhenThisLangMatchesNone) {
    write(QStringLiteral("en"), R"({"this_lang":"Deutsch"})");
    AppLocalizations l(dir.path());
    l.setlang(QStringLiteral("en"));
    LanguageController dialog;
    dialog.setLocalizations(&l);
    // The code is en, yet nothing is selected: the entry is found by comparing the this_lang text
    // with the dialog's names, not by code.
    EXPECT_EQ(dialog.selected(), -1);
}

}  // namespace
}  // namespace pos::test

namespace pos::test {
namespace {

// The finished-order chime the client plays is bundled with the application as a PCM WAV.
TEST(AppAssets, AlertSoundIsBundled) {
    QFile f(QStringLiteral(":/audios/CookingAlert.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray wav = f.readAll();
    // The usual header takes 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk, 8 for the head
    // of the data chunk. A longer file has content after it, and the reads below stay in range.
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    // With fmt right after WAVE, its content starts at 12 + 8 = 20 with the format tag, stored low
    // byte first.
    EXPECT_EQ(wav.at(20), 1);  // PCM
}

}  // namespace
}  // namespace pos::test
