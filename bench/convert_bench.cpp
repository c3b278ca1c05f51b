// Conversion speed on a large, realistic Pascal text held in memory.
//
// The text is the Free Pascal sources (Debian's fpc-source package) read in
// path order up to a cap, or generated Pascal-like text when they are missing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "fileio/fileio.h"
#include "converter/tessivohtml.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t CorpusCap = 40u << 20;

// Joins the .pas and .pp files below root into one string. A missing root sets ec at once, so the
// walk never starts and the result is empty, which TheCorpus takes as the sign to generate text.
std::string ReadSources(const fs::path& root)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // increment(ec) ends the walk at an error where ++ would throw; the files found so far are
    // kept.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (it->is_regular_file(ec) && (path.extension() == ".pas" || path.extension() == ".pp"))
            files.push_back(path);
    }
    // Directory order is unspecified; sorting gives the same corpus, and so comparable figures, on
    // each run over the same tree.
    std::sort(files.begin(), files.end());

    std::string text;
    for (const fs::path& path : files) {
        const std::uintmax_t size = fs::file_size(path, ec);
        // Skips rather than stops: with 39 MiB held, a 2 MiB file is passed over but a later one
        // of 500 KiB still fits. ec is tested first because size means nothing after a failure.
        if (ec || text.size() + size > CorpusCap)
            continue;
        std::ifstream file(path, std::ios::binary);
        text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
}

// A stand-in with the token mix of ordinary units: comments of three kinds,
// strings, numbers, operators and keyword-heavy code.
std::string GenerateSources(std::size_t size)
{
    std::string text;
    // The loop ends on a whole unit, so the text runs past size by less than one unit; the extra
    // 4096 bytes cover that without a reallocation.
    text.reserve(size + 4096);
    for (unsigned n = 0; text.size() < size; ++n) {
        const std::string id = std::to_string(n);
        text += "unit Generated" + id + ";\n\n{ Generated unit number " + id + " }\n\ninterface\n\nuses\n"
                "  SysUtils, Classes;\n\ntype\n  TItem" + id + " = class(TObject)\n  private\n"
                "    FValue: Integer;\n    FName: string;\n  public\n"
                "    function Describe(const Prefix: string): string; virtual;\n"
                "    property Value: Integer read FValue write FValue;\n  end;\n\nconst\n"
                "  Mask" + id + " = $FF00FF;\n  Greeting = 'Hello, it''s unit " + id + "'#13#10;\n\n"
                "implementation\n\n(* Describe joins the prefix, the name and the value. *)\n"
                "function TItem" + id + ".Describe(const Prefix: string): string;\nvar\n  I: Integer;\n"
                "begin\n  Result := Prefix + FName; // the value follows\n"
                "  for I := 0 to 9 do\n    if (FValue and Mask" + id + ") <> 0 then\n"
                "      Result := Result + IntToStr(FValue * I + 1.5);\nend;\n\nend.\n";
    }
    return text;
}

// Puts a CR before each LF that lacks one, so text already holding CR LF does not end up with two:
// "a\nb\r\n" becomes "a\r\nb\r\n". A CR on its own is left as it is.
std::string ToCrLf(const std::string& text)
{
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            converted += '\r';
        converted += text[i];
    }
    return converted;
}

// One text with two kinds of line ends, and where it came from. lf is the text as read, so a
// source that had CR LF keeps it there too.
struct Corpus {
    std::string origin;
    std::string lf;
    std::string crlf;
};

// Built on the first call and kept for the rest of the run. main makes that call before running
// any benchmark, so loading never falls into a timed loop.
const Corpus& TheCorpus()
{
    static const Corpus corpus = [] {
        Corpus c;
        const fs::path root = TESSIVO_BENCH_SOURCE_DIR;
        c.lf = ReadSources(root);
        c.origin = root.string();
        if (c.lf.empty()) {
            c.lf = GenerateSources(CorpusCap);
            c.origin = "generated (no sources under " + root.string() + ")";
        }
        c.crlf = ToCrLf(c.lf);
        return c;
    }();
    return corpus;
}

// Times Convert() alone: the options and the source are set once, ahead of the loop, and the same
// converter runs again each time.
void Convert(benchmark::State& state, const std::string& source, TOutputFormat format, TReading reading)
{
    TTessivoHTML converter;
    TOutputOptions options;
    options.Format = format;
    options.Reading = reading;
    converter.SetOutputOptions(options);
    converter.SetPlain(source);
    for (auto _ : state) {
        // A stopped conversion is reported as an error in place of a speed.
        if (!converter.Convert())
            state.SkipWithError("conversion stopped");
        benchmark::DoNotOptimize(converter.HTML().data());
    }
    // Throughput counts source bytes, not the HTML produced, so formats of different verbosity can
    // be compared.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
    state.counters["input_MB"] = static_cast<double>(source.size()) / 1e6;
    // Bytes of HTML per byte of source: 5 means a page five times as long as its source.
    state.counters["output_ratio"] = static_cast<double>(converter.HTML().size()) / static_cast<double>(source.size());
}

// BM_Convert<format><line ends><reading>: the classic reading's figures are
// those of the names without a reading before there were two.
#define TESSIVO_CONVERT_BENCHMARKS(Format, format)                                                          \
    void BM_Convert##Format##Lf(benchmark::State& state)                                                   \
    {                                                                                                      \
        Convert(state, TheCorpus().lf, TOutputFormat::format, TReading::Classic);                           \
    }                                                                                                      \
    void BM_Convert##Format##CrLf(benchmark::State& state)                                                 \
    {                                                                                                      \
        Convert(state, TheCorpus().crlf, TOutputFormat::format, TReading::Classic);                         \
    }                                                                                                      \
    void BM_Convert##Format##LfModern(benchmark::State& state)                                             \
    {                                                                                                      \
        Convert(state, TheCorpus().lf, TOutputFormat::format, TReading::Modern);                            \
    }                                                                                                      \
    void BM_Convert##Format##CrLfModern(benchmark::State& state)                                           \
    {                                                                                                      \
        Convert(state, TheCorpus().crlf, TOutputFormat::format, TReading::Modern);                          \
    }                                                                                                      \
    BENCHMARK(BM_Convert##Format##Lf)->Unit(benchmark::kMillisecond);                                      \
    BENCHMARK(BM_Convert##Format##LfModern)->Unit(benchmark::kMillisecond);                                \
    BENCHMARK(BM_Convert##Format##CrLf)->Unit(benchmark::kMillisecond);                                    \
    BENCHMARK(BM_Convert##Format##CrLfModern)->Unit(benchmark::kMillisecond)

// The empty first argument leaves the format out of the name: BM_ConvertLf, BM_ConvertCrLfModern.
// The next line gives BM_ConvertInlineLf and so on. The semicolon here closes the macro's last
// BENCHMARK.
TESSIVO_CONVERT_BENCHMARKS(, Classic);
TESSIVO_CONVERT_BENCHMARKS(Inline, Inline);
TESSIVO_CONVERT_BENCHMARKS(Css, Css);
TESSIVO_CONVERT_BENCHMARKS(Tokens, Tokens);

// Both readings of the LF text in turns, each turn's two runs back to back
// (the order changing every turn), so that a shared machine's swings weigh on
// both alike. modern_vs_classic: the median over the turns of the classic
// run's time over the modern run's, the modern reading's share of the
// classic reading's speed; classic_MiBps and modern_MiBps: each one's fastest
// run.
void Readings(benchmark::State& state, TOutputFormat format)
{
    const std::string& source = TheCorpus().lf;
    // Index 0 is the classic reading and 1 the modern one, here and in seconds and fastest below.
    TTessivoHTML converters[2];
    for (int i = 0; i < 2; ++i) {
        TOutputOptions options;
        options.Format = format;
        options.Reading = i == 0 ? TReading::Classic : TReading::Modern;
        converters[i].SetOutputOptions(options);
        converters[i].SetPlain(source);
    }
    const auto timed = [&state](TTessivoHTML& converter) {
        const auto start = std::chrono::steady_clock::now();
        if (!converter.Convert())
            state.SkipWithError("conversion stopped");
        benchmark::DoNotOptimize(converter.HTML().data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ratios;
    double fastest[2] = {1e300, 1e300};
    bool classicFirst = true;
    for (auto _ : state) {
        double seconds[2];
        // Only the running order alternates; seconds stays indexed by reading, so the ratio below
        // keeps its meaning in each turn.
        const int first = classicFirst ? 0 : 1;
        seconds[first] = timed(converters[first]);
        seconds[1 - first] = timed(converters[1 - first]);
        classicFirst = !classicFirst;
        // Classic 2.0 s and modern 2.5 s give 0.8: the modern reading runs at 80 % of the classic
        // speed.
        ratios.push_back(seconds[0] / seconds[1]);
        for (int i = 0; i < 2; ++i)
            fastest[i] = std::min(fastest[i], seconds[i]);
    }
    // Sorted for the median taken below, the element at half the count; of four turns that is the
    // third smallest.
    std::sort(ratios.begin(), ratios.end());
    const double mib = static_cast<double>(source.size()) / (1024.0 * 1024.0);
    // Twice the source, since each iteration converts it once per reading.
    state.SetBytesProcessed(2 * static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
    state.counters["modern_vs_classic"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["classic_MiBps"] = mib / fastest[0];
    state.counters["modern_MiBps"] = mib / fastest[1];
}

void BM_Readings(benchmark::State& state)
{
    Readings(state, TOutputFormat::Classic);
}
void BM_ReadingsInline(benchmark::State& state)
{
    Readings(state, TOutputFormat::Inline);
}
void BM_ReadingsCss(benchmark::State& state)
{
    Readings(state, TOutputFormat::Css);
}
void BM_ReadingsTokens(benchmark::State& state)
{
    Readings(state, TOutputFormat::Tokens);
}
// At least two seconds each, so the median has more turns to draw on.
BENCHMARK(BM_Readings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadingsInline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadingsCss)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadingsTokens)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Many small sources on one converter, as a batch worker converts them: what a
// run sets up before its first byte weighs as much as the bytes themselves.
const std::vector<std::string>& SmallSources()
{
    static const std::vector<std::string> pieces = [] {
        constexpr std::size_t size = 4096;
        constexpr std::size_t count = 256;
        const std::string& text = TheCorpus().lf;
        std::vector<std::string> cut;
        // Spread over the whole corpus, each piece ending at a line end.
        const std::size_t stride = std::max<std::size_t>(size, text.size() / count);
        // Stops at 256 pieces or when less than 4096 bytes remain. For a 40 MiB text the stride is
        // 163,840 bytes; below 1 MiB it falls back to 4096.
        for (std::size_t at = 0; cut.size() < count && at + size <= text.size(); at += stride) {
            const std::size_t end = text.rfind('\n', at + size);
            // Up to and including the last line end within reach, at most 4097 bytes; a stretch
            // without one is cut at 4096.
            cut.push_back(text.substr(at, end != std::string::npos && end > at ? end + 1 - at : size));
        }
        return cut;
    }();
    return pieces;
}

// Goes round the pieces with one converter that keeps its options. Unlike Convert above, it hands
// over a new source inside the loop, so SetPlain is part of the time.
void ConvertSmall(benchmark::State& state, TOutputFormat format)
{
    const std::vector<std::string>& pieces = SmallSources();
    TTessivoHTML converter;
    TOutputOptions options;
    options.Format = format;
    // The registered argument becomes the enumerator directly, so the numbers passed to Arg must
    // follow TReading's values.
    options.Reading = static_cast<TReading>(state.range(0));
    converter.SetOutputOptions(options);
    std::size_t next = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::string& piece = pieces[next];
        next = next + 1 == pieces.size() ? 0 : next + 1;
        converter.SetPlain(piece);
        if (!converter.Convert())
            state.SkipWithError("conversion stopped");
        benchmark::DoNotOptimize(converter.HTML().data());
        // Summed as it goes because the pieces differ in length.
        bytes += static_cast<std::int64_t>(piece.size());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations());
}

void BM_ConvertSmall(benchmark::State& state)
{
    ConvertSmall(state, TOutputFormat::Classic);
}

void BM_ConvertSmallInline(benchmark::State& state)
{
    ConvertSmall(state, TOutputFormat::Inline);
}

void BM_ConvertSmallCss(benchmark::State& state)
{
    ConvertSmall(state, TOutputFormat::Css);
}

// Argument: the reading (0 modern, 1 classic).
BENCHMARK(BM_ConvertSmall)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertSmallInline)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertSmallCss)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Loading a source: the corpus read back whole from a file of its own, as
// the converter's file functions read every source.
void BM_ReadSource(benchmark::State& state)
{
    // The process id keeps two runs at the same time from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("tessivo_bench_source_" + std::to_string(::getpid()) + ".pas");
    {
        // The inner block closes the stream, and so writes out its buffer, before the first read.
        std::ofstream out(file, std::ios::binary);
        out << TheCorpus().lf;
    }
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = fileio::ReadFile(file.string());
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // With an error code, a failed removal does not throw; the figures are still reported.
    std::error_code ec;
    fs::remove(file, ec);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_ReadSource)->Unit(benchmark::kMillisecond);

}  // namespace

// Does what BENCHMARK_MAIN does and adds the corpus's origin and size to the report, since figures
// from real and generated text are not comparable.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; a leftover one ends the program before
    // the corpus is loaded.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("corpus", TheCorpus().origin);
    benchmark::AddCustomContext("corpus_bytes", std::to_string(TheCorpus().lf.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
