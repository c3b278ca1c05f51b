// The classic page: its head and foot, and its listing with FONT tags for
// colours and B/I/U/STRIKE for styles, written only where the attribute set
// or the colour changes.
#pragma once

#include "writer.h"

// Everything in front of the listing's first byte: the HTML 3.2 head and the
// BODY tag (none for a fragment), then "<PRE>".
void AppendClassicStart(std::string& out, const TTessivoHTML& converter, const TElementTable& table,
                        const TOutputOptions& options);
// "</PRE>", then (not for a fragment) the page's end.
void AppendClassicEnd(std::string& out, const TTessivoHTML& converter, const TOutputOptions& options);

// The tag texts of one element table.
struct TClassicTags {
    std::array<std::string, ElementKindCount> StyleOpen;
    std::array<std::string, ElementKindCount> StyleClose;
    std::array<std::string, ElementKindCount> FontOpen;
    std::array<std::string, ElementKindCount> FontClose;
};

// What the classic writer looks up, built from one element table: the tags
// of every switching step, and of every state the tags that end a listing
// left in it. Runs with the same table share it.
class TClassicTables {
public:
    TClassicTables(const TElementTable& table, TKindSet kinds);

    const TSwitchTable& Switches() const { return switches_; }
    const std::string& Tail(std::uint16_t state) const { return tails_[state]; }

    // The Tags side of SwitchElement, writing into Target.
    struct TTagWriter {
        const TClassicTags& Tags;
        std::string* Target = nullptr;

        void StyleClose(TElementKind kind) { *Target += Tags.StyleClose[kind]; }
        void StyleOpen(TElementKind kind) { *Target += Tags.StyleOpen[kind]; }
        void FontClose(TElementKind kind) { *Target += Tags.FontClose[kind]; }
        void FontOpen(TElementKind kind) { *Target += Tags.FontOpen[kind]; }
    };

private:
    TClassicTables(const TElementTable& table, TKindSet kinds, const TClassicTags& tags);

    TSwitchTable switches_;
    std::vector<std::string> tails_;
};

class TClassicWriter final {
public:
    // source: the whole text the steps come from; tables must outlive the
    // writer. With a sink, the cursor hands what is written on to it.
    TClassicWriter(std::string& out, const TClassicTables& tables, std::string_view source, TOutputSink* sink = nullptr)
        : tables_(tables), steps_(tables.Switches().View()), out_(out, source.data() + source.size(), sink)
    {
    }

    TESSIVO_ALWAYS_INLINE void Text(TElementKind kind, const char* begin, const char* end)
    {
        out_.Advance(out_.Copy(Switch(kind, static_cast<std::size_t>(end - begin)), begin, end));
    }
    TESSIVO_ALWAYS_INLINE void Escaped(TElementKind kind, const char* begin, const char* end)
    {
        out_.Advance(Switch(kind, 0));
        out_.PutEscaped(begin, end);
    }
    void Finish()
    {
        const std::string& tail = tables_.Tail(state_);
        out_.Advance(TOutputCursor::Copy(out_.Room(tail.size()), tail));
    }

private:
    // Writes the step's tags with room for `bytes` more behind them, and
    // gives where those go.
    TESSIVO_ALWAYS_INLINE char* Switch(TElementKind kind, std::size_t bytes)
    {
        const TSwitchTable::TStep& step = steps_.Step(state_, kind);
        state_ = step.Next;
        char* out = out_.Room(step.TagsLength + bytes);
        return TOutputCursor::Copy(out, steps_.TagsOf(step), step.TagsLength, steps_.TagsEnd);
    }

    const TClassicTables& tables_;
    const TSwitchTable::TView steps_;
    std::uint16_t state_ = 0;
    TOutputCursor out_;
};
