# tests of the raster layer
