// Placeholder: filled in by the change that builds the built-in names.
