/*
 * Turns an exception into one message by its dynamic type. A file error becomes a sentence from
 * its action and path, with a reason clause put in at the end; a scheme error is worded by its
 * kind, mostly with its line number. System error codes go through a table of known words first
 * and fall back to the text the error carries. What no branch recognises is shown as its own
 * what() text, read as UTF-8.
 */
#include "errortext.h"

#include <QCoreApplication>
#include <QFile>

#include "fileio/fileio.h"
#include "platform.h"
#include "settings/schemefile.h"
#include "converter/tessivohtml.h"

namespace {

// Below, with the texts they are made of.
QString SystemErrorText(int error, const std::string& systemText);
QString SizeLimitText(std::uint64_t bytes);

// The context of these texts in the translations.
class Words {
    Q_DECLARE_TR_FUNCTIONS(ErrorText)
};

// File names travel as raw bytes in the file system's encoding; decodeName reverses the encodeName
// used when paths are handed to the file layer.
QString NameText(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// Gives only the clause after the colon, without a capital or full stop of its own where it is
// worded here, because FileErrorText sets it into a whole sentence.
QString ReasonText(const fileio::FileError& e)
{
    using Reason = fileio::FileError::Reason;
    const std::vector<std::string>& names = e.names();
    // An index past the end gives an empty string, so an error carrying fewer names than its text
    // has places for still makes a message.
    const auto name = [&names](std::size_t i) { return i < names.size() ? NameText(names[i]) : QString(); };
    switch (e.reason()) {
    case Reason::TooLarge:
        return Words::tr("it is larger than the size limit of %1").arg(SizeLimitText(e.limit()));
    case Reason::Ending:
        return Words::tr("the program is being ended");
    case Reason::LinkToNothingElsewhere:
        return Words::tr("the link \"%1\" leads to \"%2\", which does not exist, in another folder; "
                         "no file is created there")
            .arg(name(0), name(1));
    case Reason::OthersLink:
        return Words::tr("the link \"%1\" belongs to another user in a folder shared with others; "
                         "it is not followed")
            .arg(name(0));
    case Reason::FileSystem:
        // With no mount point among the names, the sentence leaves the place out instead of
        // showing empty quotes.
        return name(0).isEmpty()
                   ? Words::tr("the file system failed to write the files: %1")
                         .arg(SystemErrorText(e.error(), e.systemText()))
                   : Words::tr("the file system mounted at \"%1\" failed to write the files: %2")
                         .arg(name(0), SystemErrorText(e.error(), e.systemText()));
    case Reason::NotPlainName:
        return Words::tr("not a plain file name");
    case Reason::IsFolder:
        return Words::tr("it is a folder");
    case Reason::NotRegular:
        return Words::tr("it is no regular file");
    default:
        return SystemErrorText(e.error(), e.systemText());
    }
}

QString FileErrorText(const fileio::FileError& e)
{
    using Action = fileio::FileError::Action;
    using Reason = fileio::FileError::Reason;
    const QString path = NameText(e.path());
    // These reasons make complete messages by themselves, so they return before the action is
    // looked at; the others go on to be joined with it.
    switch (e.reason()) {
    case Reason::Other:
        return QString::fromUtf8(e.what());
    case Reason::NotPrivate:
        return Words::tr("The folder \"%1\" is not private to this user; nothing is written there").arg(path);
    case Reason::NotPlainFolder:
        return Words::tr("The folder \"%1\" is a link or no folder; nothing is written there").arg(path);
    default:
        break;
    }
    const QString reason = ReasonText(e);
    switch (e.action()) {
    case Action::Open:
        // Both values go in with one arg call, which fills the markers in a single pass. A file
        // named "a%2.txt" therefore keeps its name; with chained calls the reason would land
        // inside it.
        return Words::tr("Cannot open \"%1\": %2").arg(path, reason);
    case Action::Read:
        return Words::tr("Cannot read \"%1\": %2").arg(path, reason);
    case Action::Create:
        return Words::tr("Cannot create \"%1\": %2").arg(path, reason);
    case Action::Write:
        return Words::tr("Cannot write \"%1\": %2").arg(path, reason);
    case Action::OpenFolder:
        return Words::tr("Cannot open the folder \"%1\": %2").arg(path, reason);
    }
    // Reached only when the action matches no case above. The switch has no default, so a compiler
    // can warn when an enumerator is added without a text.
    return QString::fromUtf8(e.what());
}

QString SchemeFileErrorText(const SchemeFileError& e)
{
    using Kind = SchemeFileError::Kind;
    // The length is passed along, so a NUL byte inside the quoted detail does not cut it short.
    const QString detail = QString::fromUtf8(e.detail().data(), qsizetype(e.detail().size()));
    switch (e.kind()) {
    case Kind::NotALine:
        // The number goes in first because it can hold no marker. The detail comes from the scheme
        // file and may contain "%1", so it has to be the last value filled in.
        return Words::tr("line %1: \"%2\" is neither a [section] nor a name=record line").arg(e.line()).arg(detail);
    case Kind::UnknownName:
        return Words::tr("line %1: \"%2\" names no element of a scheme").arg(e.line()).arg(detail);
    case Kind::Twice:
        return Words::tr("line %1: \"%2\" is given twice").arg(e.line()).arg(detail);
    case Kind::BadRecord:
        return Words::tr("line %1: \"%2\" is no element record "
                         "(colour,background,attributes,use-default 0 or 1,and three numbers)")
            .arg(e.line())
            .arg(detail);
    case Kind::Missing:
        return Words::tr("the file has no record for \"%1\"").arg(detail);
    case Kind::NoHighlight:
        return Words::tr("the file has no [Highlight] section");
    }
    return QString::fromUtf8(e.what());
}

}  // namespace

QString ErrorText(const std::exception& e)
{
    // A cast of a pointer gives null for another type instead of throwing, so each test simply
    // falls through to the next.
    if (const auto* file = dynamic_cast<const fileio::FileError*>(&e))
        return FileErrorText(*file);
    if (const auto* scheme = dynamic_cast<const SchemeFileError*>(&e))
        return SchemeFileErrorText(*scheme);
    // Only this one code has a wording here; an engine error with another code goes on to the
    // plain what() text below.
    if (const auto* engine = dynamic_cast<const TessivoError*>(&e);
        engine && engine->code() == TessivoError::Code::HTMLSource)
        return Words::tr("Source stream is already in HTML format");
    return QString::fromUtf8(e.what());
}

namespace {

// The system's words for an error code: their translation where there is
// one, else systemText (the system's own, as the file layer gave them).
QString SystemErrorText(int error, const std::string& systemText)
{
    for (const platform::ErrorWords& known : platform::FileErrorWords()) {
        if (known.code != error)
            continue;
        // Without a translation the system's own words stay, whatever
        // language the system gave them in.
        const QString translated = Words::tr(known.text);
        if (translated != QLatin1String(known.text))
            return translated;
        // The first entry with the code decides: tr gave back the source text, so there is no
        // translation and the search ends.
        break;
    }
    // The system's text is in the locale's encoding, not necessarily UTF-8, hence the different
    // conversion from the what() texts.
    return QString::fromLocal8Bit(systemText.c_str());
}

// A size limit as a message gives it: "999 bytes", "2 GiB".
QString SizeLimitText(std::uint64_t bytes)
{
    // One byte needs its own text because the other is fixed in the plural. So 1 gives "1 byte", 0
    // and 1023 give "0 bytes" and "1023 bytes", and from 1024 on SizeText chooses the form.
    if (bytes == 1)
        return Words::tr("1 byte");
    if (bytes < 1024)
        return Words::tr("%1 bytes").arg(bytes);
    return QString::fromStdString(fileio::SizeText(bytes));
}

}  // namespace
