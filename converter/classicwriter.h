// The classic page's listing: FONT tags for colours, B/I/U/STRIKE for styles,
// written only where the attribute set or the colour changes.
#pragma once

#include "writer.h"

class TClassicWriter final : public TWriter {
public:
    // source: the whole text the steps come from.
    TClassicWriter(std::string& out, const TElementTable& table, std::string_view source, TOutputSink* sink = nullptr);

    void Text(TElementKind kind, const char* begin, const char* end) override
    {
        FOut.Advance(FOut.Copy(Switch(kind, static_cast<std::size_t>(end - begin)), begin, end));
    }
    void Escaped(TElementKind kind, const char* begin, const char* end) override
    {
        FOut.Advance(Switch(kind, 0));
        FOut.PutEscaped(begin, end);
    }
    void Finish() override;

    // The Tags side of SwitchElement, writing into Target.
    struct TTags {
        std::array<std::string, ElementKindCount> StyleOpenTags;
        std::array<std::string, ElementKindCount> StyleCloseTags;
        std::array<std::string, ElementKindCount> FontOpenTags;
        std::array<std::string, ElementKindCount> FontCloseTags;
        std::string* Target = nullptr;

        void StyleClose(TElementKind kind) { *Target += StyleCloseTags[kind]; }
        void StyleOpen(TElementKind kind) { *Target += StyleOpenTags[kind]; }
        void FontClose(TElementKind kind) { *Target += FontCloseTags[kind]; }
        void FontOpen(TElementKind kind) { *Target += FontOpenTags[kind]; }
    };

private:
    // Writes the step's tags with room for `bytes` more behind them, and
    // gives where those go.
    char* Switch(TElementKind kind, std::size_t bytes)
    {
        const TSwitchTable::TStep& step = FSwitches.Step(FState, kind);
        FState = step.Next;
        char* out = FOut.Room(step.TagsLength + bytes);
        return TOutputCursor::Copy(out, FSwitches.TagsOf(step), step.TagsLength, FSwitches.TagsEnd());
    }

    const TElementTable& FTable;
    TTags FTags;
    TSwitchTable FSwitches;
    std::uint16_t FState = 0;
    TOutputCursor FOut;
};
