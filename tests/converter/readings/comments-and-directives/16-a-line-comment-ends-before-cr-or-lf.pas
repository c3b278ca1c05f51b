// a
b