'abc
x