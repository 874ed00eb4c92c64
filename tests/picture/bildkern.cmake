# tests of the scaled drawing
