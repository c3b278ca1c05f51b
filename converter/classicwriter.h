// The classic page's listing: FONT tags for colours, B/I/U/STRIKE for styles,
// written only where the attribute set or the colour changes.
#pragma once

#include "writer.h"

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
    explicit TClassicTables(const TElementTable& table);

    const TSwitchTable& Switches() const { return FSwitches; }
    const std::string& Tail(std::uint16_t state) const { return FTails[state]; }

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
    TClassicTables(const TElementTable& table, const TClassicTags& tags);

    TSwitchTable FSwitches;
    std::vector<std::string> FTails;
};

class TClassicWriter final : public TWriter {
public:
    // source: the whole text the steps come from; tables must outlive the
    // writer. With a sink, the cursor hands what is written on to it.
    TClassicWriter(std::string& out, const TClassicTables& tables, std::string_view source, TOutputSink* sink = nullptr)
        : FTables(tables), FSteps(tables.Switches().View()), FOut(out, source.data() + source.size(), sink)
    {
    }

    void Text(TElementKind kind, const char* begin, const char* end) override
    {
        FOut.Advance(FOut.Copy(Switch(kind, static_cast<std::size_t>(end - begin)), begin, end));
    }
    void Escaped(TElementKind kind, const char* begin, const char* end) override
    {
        FOut.Advance(Switch(kind, 0));
        FOut.PutEscaped(begin, end);
    }
    void Finish() override
    {
        const std::string& tail = FTables.Tail(FState);
        FOut.Advance(TOutputCursor::Copy(FOut.Room(tail.size()), tail));
    }

private:
    // Writes the step's tags with room for `bytes` more behind them, and
    // gives where those go.
    char* Switch(TElementKind kind, std::size_t bytes)
    {
        const TSwitchTable::TStep& step = FSteps.Step(FState, kind);
        FState = step.Next;
        char* out = FOut.Room(step.TagsLength + bytes);
        return TOutputCursor::Copy(out, FSteps.TagsOf(step), step.TagsLength, FSteps.TagsEnd);
    }

    const TClassicTables& FTables;
    const TSwitchTable::TView FSteps;
    std::uint16_t FState = 0;
    TOutputCursor FOut;
};
