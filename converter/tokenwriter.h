// The token stream: no page, one line per token, "kind TAB offset TAB length
// LF", with the offset and the length in bytes of the source. Neighbouring
// whitespace steps make one token, so the tokens cover the source exactly,
// in order, and no two whitespace tokens meet.
#pragma once

#include <charconv>
#include <vector>

#include "writer.h"

// "whitespace", "comment", "reserved", "identifier", "symbol", "string",
// "number", "assembler", "directive".
std::string_view TokenKindName(TElementKind kind);

class TTokenWriter final {
public:
    // source: the whole text the steps come from. With a sink, the cursor
    // hands what is written on to it.
    TTokenWriter(std::string& out, std::string_view source, TOutputSink* sink = nullptr)
        : begin_(source.data()), out_(out, source.data() + source.size(), sink)
    {
    }

    TESSIVO_ALWAYS_INLINE void Text(TElementKind kind, const char* begin, const char* end) { Step(kind, begin, end); }
    TESSIVO_ALWAYS_INLINE void Escaped(TElementKind kind, const char* begin, const char* end) { Step(kind, begin, end); }
    void Finish()
    {
        if (pendingBegin_)
            Line(ekWhitespace, pendingBegin_, pendingEnd_);
        pendingBegin_ = nullptr;
    }

private:
    void Step(TElementKind kind, const char* begin, const char* end)
    {
        if (kind == ekWhitespace) {
            if (!pendingBegin_)
                pendingBegin_ = begin;
            pendingEnd_ = end;
            return;
        }
        Finish();
        Line(kind, begin, end);
    }

    void Line(TElementKind kind, const char* begin, const char* end)
    {
        // A kind's name, two numbers of at most 20 digits, three separators.
        char* out = out_.Room(64);
        out = TOutputCursor::Copy(out, TokenKindName(kind));
        *out++ = '\t';
        out = std::to_chars(out, out + 20, static_cast<unsigned long long>(begin - begin_)).ptr;
        *out++ = '\t';
        out = std::to_chars(out, out + 20, static_cast<unsigned long long>(end - begin)).ptr;
        *out++ = '\n';
        out_.Advance(out);
    }

    const char* const begin_;
    TOutputCursor out_;
    // Whitespace steps not yet written, to be joined with the next ones.
    const char* pendingBegin_ = nullptr;
    const char* pendingEnd_ = nullptr;
};

// The same tokens as a list in memory, for TTessivoHTML::Tokens.
class TTokenList final {
public:
    TTokenList(std::string_view source, std::vector<TToken>& tokens) : begin_(source.data()), tokens_(tokens) {}

    void Text(TElementKind kind, const char* begin, const char* end) { Step(kind, begin, end); }
    void Escaped(TElementKind kind, const char* begin, const char* end) { Step(kind, begin, end); }
    void Finish() {}

private:
    void Step(TElementKind kind, const char* begin, const char* end)
    {
        const auto offset = static_cast<std::uint32_t>(begin - begin_);
        const auto length = static_cast<std::uint32_t>(end - begin);
        if (kind == ekWhitespace && !tokens_.empty() && tokens_.back().Kind == ekWhitespace &&
            tokens_.back().Offset + tokens_.back().Length == offset) {
            tokens_.back().Length += length;
            return;
        }
        tokens_.push_back({kind, offset, length});
    }

    const char* const begin_;
    std::vector<TToken>& tokens_;
};
