// The classic page's listing: FONT tags for colours, B/I/U/STRIKE for styles,
// written only where the attribute set or the colour changes.
#pragma once

#include "writer.h"

class TClassicWriter final : public TWriter {
public:
    TClassicWriter(std::string& out, const TElementTable& table);

    void Text(TElementKind kind, const char* begin, const char* end) override
    {
        Switch(kind);
        FOut.append(begin, static_cast<std::size_t>(end - begin));
    }
    void Escaped(TElementKind kind, const char* begin, const char* end) override
    {
        Switch(kind);
        AppendEscaped(FOut, begin, end);
    }
    void Finish() override;

    // The Tags side of SwitchElement.
    void StyleClose(TElementKind kind) { FOut += FStyleCloseTags[kind]; }
    void StyleOpen(TElementKind kind) { FOut += FStyleOpenTags[kind]; }
    void FontClose(TElementKind kind) { FOut += FFontCloseTags[kind]; }
    void FontOpen(TElementKind kind) { FOut += FFontOpenTags[kind]; }

private:
    // Every step starts under Whitespace, then switches to its own element.
    void Switch(TElementKind kind)
    {
        SwitchElement(FRun, FTable, ekWhitespace, *this);
        SwitchElement(FRun, FTable, kind, *this);
    }

    std::string& FOut;
    const TElementTable& FTable;
    TSwitchState FRun;
    std::array<std::string, ElementKindCount> FStyleOpenTags;
    std::array<std::string, ElementKindCount> FStyleCloseTags;
    std::array<std::string, ElementKindCount> FFontOpenTags;
    std::array<std::string, ElementKindCount> FFontCloseTags;
};
