#pragma once
// Reads the PNG pictures built into the program (resource paths beginning
// with ':', the program's icons and the style's button icons) with Qt's own
// PNG decoder, without first loading every image format plugin.
//
// Qt's QImageReader, given a file whose name ends in ".png" and no plugin that
// claims "png", loads all image format plugins (tiff, webp, mng, svg ... with
// their libraries) to ask each whether it reads PNG, before it falls back to
// its built-in decoder. QIcon reads its files that way when made, so the
// first icon made at start-up paid for all of them. This plugin, built into
// the program, claims "png" for resource files only and hands them straight
// to the built-in decoder; every other file (pictures opened, pasted or
// saved) goes the way it went before, plugins and all.

// Makes the plugin known to Qt; once is enough, further calls do nothing.
void UseResourcePngReader();
