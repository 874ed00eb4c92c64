# (the unit Bildkern comes here)
