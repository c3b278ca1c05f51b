#include "batch.h"

#include <exception>
#include <filesystem>
#include <istream>
#include <ostream>
#include <set>
#include <string>

#include "fileio.h"
#include "schemes.h"
#include "tessivohtml.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view StdinName = "standard input";
constexpr std::string_view ClearLine = "\r\033[K";

class Reporter {
public:
    explicit Reporter(const BatchStreams& io) : io_(io) {}
    ~Reporter() { ClearProgress(); }

    void Progress(std::size_t index, std::size_t count, std::string_view name)
    {
        if (!io_.showProgress)
            return;
        io_.err << ClearLine << '[' << index << '/' << count << "] " << name << std::flush;
        progressShown_ = true;
    }

    void Error(std::string_view name, std::string_view reason)
    {
        ClearProgress();
        io_.err << ProgramName << ": " << OneLine(name) << ": " << OneLine(reason) << '\n' << std::flush;
    }

private:
    void ClearProgress()
    {
        if (progressShown_)
            io_.err << ClearLine << std::flush;
        progressShown_ = false;
    }

    // A stray line break in a file name or a system message must not split the report.
    static std::string OneLine(std::string_view text)
    {
        std::string line(text);
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        return line;
    }

    const BatchStreams& io_;
    bool progressShown_ = false;
};

bool IsStdStream(std::string_view name)
{
    return name.empty() || name == StdStreamName;
}

std::string ReadAll(std::istream& in)
{
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        throw TessivoError("Cannot read standard input");
    return text;
}

// Converts one input to one output ("-" for the standard streams). Returns
// false after reporting the failure.
bool ConvertOne(TTessivoHTML& converter, const std::string& input, const std::string& output,
                const BatchStreams& io, Reporter& report)
{
    std::string_view name = IsStdStream(input) ? StdinName : std::string_view(input);
    try {
        if (IsStdStream(input)) {
            converter.SetPlain(ReadAll(io.in));
        } else {
            converter.LoadFromFile(input);
            if (!IsStdStream(output) && fileio::SameFile(input, output))
                throw TessivoError("Output \"" + output + "\" is the input file itself");
        }
        if (!converter.Convert())
            throw TessivoError("Conversion was stopped");
        if (IsStdStream(output)) {
            const std::string& html = converter.HTML();
            io.out.write(html.data(), static_cast<std::streamsize>(html.size()));
            io.out.flush();
            if (!io.out)
                throw TessivoError("Cannot write standard output");
        } else {
            converter.SaveToFile(output);
        }
        return true;
    } catch (const std::exception& e) {
        report.Error(name, e.what());
        return false;
    }
}

int RunIntoFolder(TTessivoHTML& converter, const CliOptions& options, const BatchStreams& io,
                  Reporter& report)
{
    const fs::path folder(options.outputDir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        report.Error(options.outputDir, "Cannot create the folder: " + ec.message());
        return 1;
    }

    // A name belongs to the first input that maps to it, even when that input
    // then fails, so which file wins never depends on what else went wrong.
    std::set<fs::path> claimed;
    bool failed = false;
    const std::size_t count = options.inputs.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& input = options.inputs[i];
        report.Progress(i + 1, count, input);
        const fs::path fileName = fs::path(input).filename();
        if (fileName.empty()) {
            report.Error(input, "Not a file name");
            failed = true;
            continue;
        }
        fs::path target = folder / fileName;
        target += ".html";
        if (!claimed.insert(target.lexically_normal()).second) {
            report.Error(input, "Output \"" + target.string() + "\" is already taken by an earlier input");
            failed = true;
            continue;
        }
        if (!ConvertOne(converter, input, target.string(), io, report))
            failed = true;
    }
    return failed ? 1 : 0;
}

}  // namespace

int RunBatch(const CliOptions& options, BatchStreams io)
{
    Reporter report(io);
    TTessivoHTML converter;
    converter.SetTitle(options.title);
    converter.SetAddHeader(options.header);
    converter.SetAddBodyStart(options.bodyStart);
    converter.SetAddBodyEnd(options.bodyEnd);

    const SchemeChoice* scheme = FindScheme(options.scheme);
    if (!scheme) {
        report.Error("--scheme", "Unknown scheme \"" + options.scheme + "\" (valid: " + SchemeNameList() + ")");
        return 1;
    }
    try {
        scheme->apply(converter);
    } catch (const std::exception& e) {
        report.Error("--scheme " + options.scheme, e.what());
        return 1;
    }

    if (!options.outputDir.empty())
        return RunIntoFolder(converter, options, io, report);
    const std::string input = options.inputs.empty() ? std::string(StdStreamName) : options.inputs.front();
    return ConvertOne(converter, input, options.output, io, report) ? 0 : 1;
}
