// The access configuration and the server catalogue.
