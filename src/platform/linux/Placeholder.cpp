// The Linux implementations of the platform layer.
