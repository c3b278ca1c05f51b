// The classic page's listing: FONT tags for colours, B/I/U/STRIKE for styles,
// written only where the attribute set or the colour changes.
#pragma once

#include "writer.h"

class TClassicWriter final : public TWriter {
public:
    // source: the whole text the steps come from.
    TClassicWriter(std::string& out, const TElementTable& table, std::string_view source);

    void Text(TElementKind kind, const char* begin, const char* end) override
    {
        Switch(kind, static_cast<std::size_t>(end - begin));
        FOut.Put(begin, end);
    }
    void Escaped(TElementKind kind, const char* begin, const char* end) override
    {
        Switch(kind, 0);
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
    // Writes the step's tags and makes room for `bytes` more.
    void Switch(TElementKind kind, std::size_t bytes)
    {
        const TSwitchTable::TStep& step = FSwitches.Step(FState, kind);
        FState = step.Next;
        FOut.Reserve(step.TagsLength + bytes);
        FOut.Put(FSwitches.TagsOf(step), step.TagsLength, FSwitches.TagsEnd());
    }

    const TElementTable& FTable;
    TTags FTags;
    TSwitchTable FSwitches;
    std::uint16_t FState = 0;
    TOutputCursor FOut;
};
