// The symbols Free Pascal 3.2.2 defines for its targets, from the compiler's
// own sources (options.pas: the target's, the processor's and the version's
// defines; systems/i_*.pas: each target's extra defines, flags, stack
// alignment and ABI; <cpu>/cpuinfo.pas: the default processor and FPU types
// and their capabilities). The x86_64 targets' sets are those
// "fpc -T<os> -va" prints on Debian 12 (tests compare them), without the two
// that only a cross-compiling host adds (FPC_CROSSCOMPILING and fpc.cfg's
// NEEDCROSSBINUTILS): a reader of the sources reads them as the target's own
// compiler does.
#include <algorithm>
#include <array>

#include "conditionals.h"

namespace {

struct CpuSymbols {
    std::string_view cpu;
    std::string_view symbols;  // separated by blanks
    bool is64;
};

// What def_cpu_macros and its neighbours define for each processor, with its
// default processor and FPU types and their capability flags.
constexpr CpuSymbols Cpus[] = {
    {"i386",
     "CPU86 CPU87 CPU386 CPUI386 CPU32 CPUX86 CPUINT32 CPUPENTIUM FPUX87 FPC_HAS_TYPE_EXTENDED "
     "FPC_HAS_INTERNAL_ABS_INT64 FPC_HAS_INTERNAL_ROX INTERNAL_BACKTRACE REGCALL FPC_HAS_INTERNAL_BSF "
     "FPC_HAS_INTERNAL_BSR",
     false},
    {"x86_64",
     "CPUX86_64 CPUAMD64 CPU64 CPUX64 CPUINT64 CPUATHLON64 FPUSSE64 CPUX86_HAS_CMOV CPUX86_HAS_SSEUNIT "
     "CPUX86_HAS_SSE2 FPC_HAS_INTERNAL_ABS_INT64 FPC_HAS_RIP_RELATIVE FPC_HAS_INTERNAL_ROX INTERNAL_BACKTRACE "
     "REGCALL FPC_HAS_INTERNAL_BSF FPC_HAS_INTERNAL_BSR",
     true},
    {"arm",
     "CPUARM CPU32 CPUINT32 FPC_CURRENCY_IS_INT64 FPC_COMP_IS_INT64 FPC_HAS_INTERNAL_ROX INTERNAL_BACKTRACE "
     "CPUARM_HAS_ALL_MEM CPUARM_HAS_BX CPUARM_HAS_BLX CPUARM_HAS_BLX_LABEL CPUARM_HAS_CLZ CPUARM_HAS_EDSP "
     "CPUARM_HAS_REV CPUARM_HAS_RBIT CPUARM_HAS_LDREX CPUARM_HAS_DMB CPUARM_HAS_THUMB2 CPUARM_HAS_UMULL "
     "FPC_HAS_INTERNAL_BSF FPC_HAS_INTERNAL_BSR",
     false},
    {"aarch64",
     "CPUAARCH64 CPU64 CPUINT64 CPUARMV8 FPUVFP FPC_CURRENCY_IS_INT64 FPC_COMP_IS_INT64 "
     "FPC_HAS_INTERNAL_ABS_INT64 FPC_HAS_INTERNAL_ROX INTERNAL_BACKTRACE FPC_HAS_INTERNAL_BSF "
     "FPC_HAS_INTERNAL_BSR",
     true},
};

struct TargetSymbols {
    std::string_view os;
    std::string_view cpu;
    std::string_view symbols;  // the target's own: its name, extra defines, flags, ABI, stack alignment
};

constexpr TargetSymbols Targets[] = {
    {"linux", "i386",
     "LINUX UNIX HASUNIX FPC_HAS_WINLIKERESOURCES FPC_SECTION_THREADVARS FPC_WIDESTRING_EQUAL_UNICODESTRING "
     "FPC_ABI_LINUX386_SYSV FPC_STACKALIGNMENT=16"},
    {"linux", "x86_64",
     "LINUX UNIX HASUNIX FPC_HAS_WINLIKERESOURCES FPC_WIDESTRING_EQUAL_UNICODESTRING FPC_HAS_TYPE_EXTENDED "
     "FPC_HAS_INDIRECT_ENTRY_INFORMATION FPC_ABI_DEFAULT FPC_STACKALIGNMENT=16"},
    // The armhf flavour of ARM Linux (Debian's armhf, Raspberry Pi OS): ARMv7-A with VFPv3-D16.
    {"linux", "arm",
     "LINUX UNIX HASUNIX CPUARMHF CPUARMV7A FPUVFPV3_D16 FPC_HAS_WINLIKERESOURCES FPC_REQUIRES_PROPER_ALIGNMENT "
     "FPC_WIDESTRING_EQUAL_UNICODESTRING FPC_ABI_EABIHF FPC_ABI_EABI FPC_STACKALIGNMENT=8"},
    {"linux", "aarch64",
     "LINUX UNIX HASUNIX FPC_HAS_WINLIKERESOURCES FPC_REQUIRES_PROPER_ALIGNMENT FPC_WIDESTRING_EQUAL_UNICODESTRING "
     "FPC_ABI_DEFAULT FPC_STACKALIGNMENT=16"},
    {"win32", "i386",
     "WIN32 MSWINDOWS WINDOWS FPC_WINLIKEWIDESTRING FPC_NO_GENERIC_STACK_CHECK FPC_HAS_WINLIKERESOURCES "
     "FPC_USE_TLS_DIRECTORY FPC_USE_WIN32_SEH FPC_HAS_INDIRECT_ENTRY_INFORMATION FPC_HAS_INDIRECT_VAR_ACCESS "
     "FPC_ABI_DEFAULT FPC_STACKALIGNMENT=4"},
    {"win64", "x86_64",
     "WIN64 MSWINDOWS WINDOWS FPC_WINLIKEWIDESTRING FPC_NO_GENERIC_STACK_CHECK FPC_HAS_WINLIKERESOURCES "
     "FPC_USE_TLS_DIRECTORY FPC_USE_WIN64_SEH FPC_HAS_INDIRECT_ENTRY_INFORMATION FPC_HAS_INDIRECT_VAR_ACCESS "
     "FPC_CURRENCY_IS_INT64 FPC_COMP_IS_INT64 FPC_ABI_DEFAULT FPC_STACKALIGNMENT=16"},
    {"darwin", "i386",
     "DARWIN UNIX BSD HASUNIX PIC FPC_PIC FPC_HAS_WINLIKERESOURCES FPC_WIDESTRING_EQUAL_UNICODESTRING "
     "FPC_HAS_INDIRECT_ENTRY_INFORMATION FPC_ABI_LINUX386_SYSV FPC_STACKALIGNMENT=16 "
     "MAC_OS_X_VERSION_MIN_REQUIRED=1080"},
    {"darwin", "x86_64",
     "DARWIN UNIX BSD HASUNIX PIC FPC_PIC FPC_HAS_WINLIKERESOURCES FPC_WIDESTRING_EQUAL_UNICODESTRING "
     "FPC_HAS_TYPE_EXTENDED FPC_HAS_INDIRECT_ENTRY_INFORMATION FPC_ABI_DEFAULT FPC_STACKALIGNMENT=16 "
     "MAC_OS_X_VERSION_MIN_REQUIRED=1080"},
    // Darwin on ARM is iOS in Free Pascal 3.2.2: ARMv7 with VFPv3.
    {"darwin", "arm",
     "IOS DARWIN UNIX BSD HASUNIX CPUARMEL CPUARMV7 FPUVFPV3 PIC FPC_PIC FPC_HAS_WINLIKERESOURCES "
     "FPC_REQUIRES_PROPER_ALIGNMENT FPC_WIDESTRING_EQUAL_UNICODESTRING FPC_HAS_INDIRECT_ENTRY_INFORMATION "
     "FPC_ABI_DEFAULT FPC_STACKALIGNMENT=4 IPHONE_OS_VERSION_MIN_REQUIRED=90000"},
    {"darwin", "aarch64",
     "DARWIN UNIX BSD HASUNIX PIC FPC_PIC FPC_HAS_WINLIKERESOURCES FPC_REQUIRES_PROPER_ALIGNMENT "
     "FPC_WIDESTRING_EQUAL_UNICODESTRING FPC_HAS_INDIRECT_ENTRY_INFORMATION FPC_ABI_AARCH64IOS "
     "FPC_STACKALIGNMENT=16 MAC_OS_X_VERSION_MIN_REQUIRED=110000"},
    {"freebsd", "i386",
     "FREEBSD UNIX BSD HASUNIX FPC_HAS_WINLIKERESOURCES FPC_SECTION_THREADVARS FPC_WIDESTRING_EQUAL_UNICODESTRING "
     "FPC_ABI_DEFAULT FPC_STACKALIGNMENT=4"},
    {"freebsd", "x86_64",
     "FREEBSD UNIX BSD HASUNIX FPC_HAS_WINLIKERESOURCES FPC_WIDESTRING_EQUAL_UNICODESTRING FPC_HAS_TYPE_EXTENDED "
     "FPC_ABI_DEFAULT FPC_STACKALIGNMENT=16"},
};

// Every target's: the version, the switches "until things settle down",
// the language features the system unit is built with, console programs,
// static linking, little-endian processors with single and double.
constexpr std::string_view CommonSymbols =
    "FPC VER3 VER3_2 VER3_2_2 FPC_VERSION=3 FPC_RELEASE=2 FPC_PATCH=2 FPC_FULLVERSION=30202 "
    "FPC_HAS_OPERATOR_ENUMERATOR FPC_HAS_CONSTREF FPC_STATICRIPFIXED FPC_VARIANTCOPY_FIXED FPC_DYNARRAYCOPY_FIXED "
    "FPC_HAS_MEMBAR FPC_SETBASE_USED FPC_HAS_FEATURE_SUPPORT FPC_HAS_INTERNAL_ABS_LONG FPC_HAS_UNICODESTRING "
    "FPC_RTTI_PACKSET1 FPC_HAS_CPSTRING FPC_HAS_CEXTENDED FPC_HAS_RESSTRINITS FPC_HAS_INTERNAL_SAR STR_CONCAT_PROCS "
    "FPC_LINK_STATIC CONSOLE ENDIAN_LITTLE FPC_LITTLE_ENDIAN FPC_HAS_TYPE_SINGLE FPC_HAS_TYPE_DOUBLE "
    "FPC_HAS_FEATURE_ANSISTRINGS FPC_HAS_FEATURE_CLASSES FPC_HAS_FEATURE_COMMANDARGS FPC_HAS_FEATURE_CONSOLEIO "
    "FPC_HAS_FEATURE_DYNARRAYS FPC_HAS_FEATURE_DYNLIBS FPC_HAS_FEATURE_EXCEPTIONS FPC_HAS_FEATURE_EXITCODE "
    "FPC_HAS_FEATURE_FILEIO FPC_HAS_FEATURE_HEAP FPC_HAS_FEATURE_INITFINAL FPC_HAS_FEATURE_OBJECTIVEC1 "
    "FPC_HAS_FEATURE_OBJECTS FPC_HAS_FEATURE_PROCESSES FPC_HAS_FEATURE_RANDOM FPC_HAS_FEATURE_RESOURCES "
    "FPC_HAS_FEATURE_RTTI FPC_HAS_FEATURE_SOFTFPU FPC_HAS_FEATURE_STACKCHECK FPC_HAS_FEATURE_TEXTIO "
    "FPC_HAS_FEATURE_THREADING FPC_HAS_FEATURE_UNICODESTRINGS FPC_HAS_FEATURE_VARIANTS FPC_HAS_FEATURE_WIDESTRINGS";

void DefineAll(TCompilerSymbols& symbols, std::string_view list)
{
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(' '), list.size());
        const std::string_view item = list.substr(0, end);
        if (!item.empty()) {
            const std::size_t equals = item.find('=');
            if (equals == std::string_view::npos)
                symbols.Define(item);
            else
                symbols.Define(item.substr(0, equals), item.substr(equals + 1));
        }
        list.remove_prefix(std::min(end + 1, list.size()));
    }
}

std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

}  // namespace

std::optional<TCompilerTarget> CompilerTargetByName(std::string_view name)
{
    const std::string lowered = Lowered(name);
    for (const TargetSymbols& target : Targets)
        if (lowered == std::string(target.os) + "-" + std::string(target.cpu))
            return TCompilerTarget{std::string(target.os), std::string(target.cpu)};
    return std::nullopt;
}

std::string CompilerTargetNameList()
{
    std::string list;
    for (const TargetSymbols& target : Targets) {
        if (!list.empty())
            list += ", ";
        list += std::string(target.os) + "-" + std::string(target.cpu);
    }
    return list;
}

TCompilerSymbols TCompilerSymbols::Predefined(const TCompilerTarget& target)
{
    TCompilerSymbols symbols;
    DefineAll(symbols, CommonSymbols);
    for (const CpuSymbols& cpu : Cpus)
        if (cpu.cpu == target.Cpu)
            DefineAll(symbols, cpu.symbols);
    for (const TargetSymbols& own : Targets)
        if (own.os == target.Os && own.cpu == target.Cpu)
            DefineAll(symbols, own.symbols);
    return symbols;
}
