unit Conditions;
{ Conditional compilation as fpc 3.2.2 compiles for linux-x86_64: the
  target's symbols, FPC_FULLVERSION, an include read in this unit's state,
  a condition no one can decide here, and a conditional uses entry. }
{$mode objfpc}
{$DEFINE TRACING}

interface

uses
  {$IFDEF UNIX} UnixBits{=>unixbits.pas} {$ELSE} WinBits{x} {$ENDIF};

const
{$IFDEF LINUX}
  PlatformName{#plinux} = 'linux';
{$ELSE}
  PlatformName{x} = 'other';
{$ENDIF}

{$IF FPC_FULLVERSION >= 30200}
type
  TCounter{#counter} = LongInt;
{$ELSE}
type
  TCounter{x} = SmallInt;
{$ENDIF}

{$IF defined(CPU64) and defined(ENDIAN_LITTLE)}
const
  WordBits{#bits64} = 64;
{$ELSEIF defined(CPU32)}
const
  WordBits{x} = 32;
{$ENDIF}

{$INCLUDE switches.inc}{=>switches.inc}

{ Whether a name is declared only the compiler knows: both ways are read,
  and a name bound alike both ways is linked. }
{$IF declared(SomethingElse)}
type
  TChoice{#choicea} = LongInt;
{$ELSE}
type
  TChoice{#choiceb} = Int64;
{$ENDIF}

function Describe{#describe}(Count: TCounter{=counter}): string;
function Pick{#pick}: TChoice{=};

implementation

function Describe{=describe}(Count: TCounter{=counter}): string;
begin
  Result{=describe} := PlatformName{=plinux} + ' ' + NativeName{=nativename};
  if Count > WordBits{=bits64} then
    Result{=describe} := Result + UnixSeparator{=unixsep};
{$IFNDEF LINUX}
  Result{x} := Result + OtherName{x};
{$ENDIF}
  if Tracing{=tracing} then
    Result{=describe} := Result + '!';
end;

function Pick{=pick}: TChoice{=};
begin
  Result{=pick} := Length(Describe{=describe}(1));
end;

end.
