// a
b