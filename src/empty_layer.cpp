// A layer that has no sources yet still makes a library.
