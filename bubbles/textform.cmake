# (the text dialog TTextForm comes here)
