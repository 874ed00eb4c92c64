# tests of the platform widgets
