'''
never closed