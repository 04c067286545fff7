# Training, first patrol. The scene is built by the mission functions of the
# script bridge; until they exist the mission only counts its frames.

frames = 0


def think():
    global frames
    frames += 1
