// Toolkit library anchor.
