"""Helpers the end-to-end scripts share: the app's accessible tree, its
translations, its window, the core process and the desktop's proxy settings."""
