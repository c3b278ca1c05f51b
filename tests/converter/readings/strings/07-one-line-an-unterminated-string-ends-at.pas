'abc
x 'y'