# tests of the image library
