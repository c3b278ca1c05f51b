unit UnixBits;

interface

const
  UnixSeparator{#unixsep} = '/';

implementation

end.
